/*
 * Paints a list row as usual and, if the row carries a key, an outlined button over its right end;
 * a left-button release inside it becomes review_requested(). Drawing and hit testing share
 * button_rect(), so the part that reacts is the part that is seen. Nothing is remembered between
 * calls.
 */
#include "ReviewRowDelegate.h"

#include "Theme.h"

#include <QColor>
#include <QMouseEvent>
#include <QPainter>

namespace sorvane {

ReviewRowDelegate::ReviewRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect ReviewRowDelegate::button_rect(const QRect& row)
{
    constexpr int kWidth = 52;
    constexpr int kHeight = 24;
    constexpr int kRightGap = 14;  // clear of the row's margin and rounded border
    // A row 300 wide and 40 high at the origin gives x = 299 - 14 - 52 = 233 and y = 19 - 12 + 1 =
    // 8, leaving 8 pixels above and below.
    return QRect(row.right() - kRightGap - kWidth, row.center().y() - kHeight / 2 + 1, kWidth, kHeight);
}

void ReviewRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(kKeyRole).isValid())
        return;
    // On a selected row the background is the accent itself: the button
    // takes the row's black text colour there.
    const bool selected = option.state & QStyle::State_Selected;
    const QColor ink(QString::fromUtf8(selected ? theme::kBlack : theme::kAccent));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ink, 1));
    painter->setBrush(Qt::NoBrush);
    const QRect button = button_rect(option.rect);
    // The half-pixel inset puts the 1-pixel line on pixel centres, so antialiasing does not blur
    // it.
    painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QFont font = option.font;
    font.setPointSize(9);
    painter->setFont(font);
    painter->drawText(button, Qt::AlignCenter, QStringLiteral("查看"));
    painter->restore();
}

bool ReviewRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.data(kKeyRole).isValid()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && button_rect(option.rect).contains(mouse->pos())) {
            emit review_requested(index.data(kKeyRole).toString());
            // Returning true marks the click as handled; releases elsewhere take the base class's
            // path.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace sorvane
