/*
 * Wraps the duplicate selection in a tree with buttons for bulk choices. The buttons act on the
 * model, not on the tree, and the model answers with choices_changed, which rewrites the summary
 * line. Ticks made in the tree take the same way, so the summary needs no other trigger. The
 * button for keeping one copy follows the current row instead.
 */
#include "DuplicatesDialog.h"

#include "CleanPageStyles.h"
#include "DuplicateSelectionModel.h"
#include "SizeFormat.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace sorvane {

DuplicatesDialog::DuplicatesDialog(DuplicateSelection selection, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("duplicates_dialog"));
    setWindowTitle(QStringLiteral("选择要删除的重复文件"));
    setStyleSheet(clean_page_style::item_dialog());
    resize(760, 520);

    // Owned by the dialog through its parent, so it lives as long as the view that shows it.
    model_ = new DuplicateSelectionModel(std::move(selection), this);
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(QStringLiteral("勾选要移入回收站的副本；每组至少保留一份。"
                                           "自动选择不会保留其他清理项目会删除的副本（如下载文件夹、临时文件夹中的），"
                                           "其次保留个人文件夹中的、最旧的、路径最短的一份。"),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("duplicates_view"));
    view_->setModel(model_);
    // Spares the view from measuring each row of a long list; it holds only while all rows have
    // the same height.
    view_->setUniformRowHeights(true);
    view_->header()->setStretchLastSection(true);
    // Expands the rows present now, so it has to follow setModel().
    view_->expandAll();
    layout->addWidget(view_, 1);

    summary_label_ = new QLabel(this);
    summary_label_->setObjectName(QStringLiteral("duplicates_summary"));
    layout->addWidget(summary_label_);

    auto* buttons = new QHBoxLayout();
    auto_button_ = new QPushButton(QStringLiteral("自动选择（每组保留一份）"), this);
    keep_button_ = new QPushButton(QStringLiteral("本组只保留选中的副本"), this);
    clear_button_ = new QPushButton(QStringLiteral("全部不选"), this);
    accept_button_ = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(auto_button_);
    buttons->addWidget(keep_button_);
    buttons->addWidget(clear_button_);
    buttons->addStretch();
    buttons->addWidget(accept_button_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Nothing risky happens here (the removal asks again), but Enter alone
    // still only closes without a change.
    cancel->setDefault(true);

    connect(auto_button_, &QPushButton::clicked, model_, &DuplicateSelectionModel::choose_automatically);
    connect(keep_button_, &QPushButton::clicked, this, &DuplicatesDialog::keep_current_copy);
    // The selection model comes into being with setModel(), and another call to setModel() would
    // replace it and leave this connection behind.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DuplicatesDialog::update_keep_button);
    connect(clear_button_, &QPushButton::clicked, model_, &DuplicateSelectionModel::clear_choices);
    connect(accept_button_, &QPushButton::clicked, this, &QDialog::accept);
    // Cancelling does not undo the ticks in the model. Only the dialog's result tells the caller
    // whether to use them.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(model_, &DuplicateSelectionModel::choices_changed, this, &DuplicatesDialog::update_summary);
    // No signal has been sent yet, so the label and the button get their first state by hand.
    update_summary();
    update_keep_button();
}

// The reference points into the model, so it must be copied before the dialog is destroyed.
const DuplicateSelection& DuplicatesDialog::selection() const
{
    return model_->selection();
}

void DuplicatesDialog::update_keep_button()
{
    // Only a copy can be the one to keep.
    const QModelIndex current = view_->currentIndex();
    // A group row has no parent, so it leaves the button disabled, as does having no current row.
    keep_button_->setEnabled(current.isValid() && current.parent().isValid());
}

void DuplicatesDialog::keep_current_copy()
{
    // The result can be ignored: if the current row is not a copy, the model changes nothing and
    // sends no signal.
    model_->keep_only(view_->currentIndex());
}

void DuplicatesDialog::update_summary()
{
    // Both figures come from the selection itself, so they cannot drift from the ticks.
    const DuplicateSelection& s = model_->selection();
    summary_label_->setText(QStringLiteral("已选择 %1 个副本，共 %2")
                                .arg(s.chosen_count())
                                .arg(QString::fromStdString(format_size(bytes_to_mib(s.chosen_bytes())))));
}

}  // namespace sorvane
