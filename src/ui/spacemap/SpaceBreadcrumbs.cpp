/*
 * Shows the path from a tree's root to a folder as a row of flat buttons. show_path() clears the
 * row and builds it anew each time, and a press emits folder_chosen() with that button's entry;
 * the row itself does not change until show_path() is called again.
 */
#include "SpaceBreadcrumbs.h"

#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <vector>

namespace sorvane {

SpaceBreadcrumbs::SpaceBreadcrumbs(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("space_breadcrumbs"));
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addStretch();
}

void SpaceBreadcrumbs::show_path(const SpaceMapTree* tree, TreemapSource::Entry folder)
{
    // takeAt() gives null once the row is empty. The stretch is taken out too; it has no widget,
    // and deleting null does nothing.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (tree) {
        // Parents are found from the folder upwards, so the chain is drawn in reverse to put the
        // root first.
        std::vector<TreemapSource::Entry> chain{folder};
        while (tree->has_parent(chain.back()))
            chain.push_back(tree->parent(chain.back()));
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const TreemapSource::Entry e = *it;
            if (it != chain.rbegin()) {
                auto* arrow = new QLabel(QStringLiteral("›"), this);
                arrow->setStyleSheet(QStringLiteral("color: %1;").arg(theme::kGrey555));
                layout_->addWidget(arrow);
            }
            auto* button = new QPushButton(QString::fromStdString(tree->name(e)), this);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setObjectName(QStringLiteral("crumb"));
            const bool current = e == folder;
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px 6px;"
                                                 " font-size: 13px; %2 }"
                                                 "QPushButton:hover { color: %3; }")
                                      .arg(current ? theme::kWhite : theme::kGreyAaa,
                                           current ? QStringLiteral("font-weight: bold;") : QString(), theme::kAccent));
            // The entry is captured by value, because `e` ends with this turn of the loop.
            connect(button, &QPushButton::clicked, this, [this, e] { emit folder_chosen(e); });
            layout_->addWidget(button);
        }
    }
    layout_->addStretch();
}

QStringList SpaceBreadcrumbs::texts() const
{
    QStringList out;
    for (int i = 0; i < layout_->count(); ++i) {
        // Arrows are labels and the stretch has no widget, so the cast gives null for them and the
        // buttons remain.
        if (auto* b = qobject_cast<QPushButton*>(layout_->itemAt(i)->widget()))
            out << b->text();
    }
    return out;
}

}  // namespace sorvane
