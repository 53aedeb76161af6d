/*
 * Adds two things to Qt's standard cell painting: text in the folder column is elided at its left
 * end, and a checked box gets a tick stroked over it. The standard painting runs first and the
 * tick goes on top, placed by the style's own check box rectangle.
 */
#include "ReviewItemDelegate.h"

#include "Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyle>

namespace sorvane {

ReviewItemDelegate::ReviewItemDelegate(int folder_column, QObject* parent)
    : QStyledItemDelegate(parent), folder_column_(folder_column)
{
}

void ReviewItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == folder_column_)
        option->textElideMode = Qt::ElideLeft;
}

void ReviewItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem opt = option;
    // The base class fills its own copy of the option, so this one must be filled too before its
    // features and check state can be read.
    initStyleOption(&opt, index);
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator) || opt.checkState != Qt::Checked)
        return;
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRectF box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
    if (box.isEmpty())
        return;
    // A dark tick on the accent-filled box: readable on any row colour.
    QPainterPath tick;
    tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
    tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The stroke is a seventh of the box's width but at least 1.5: a box 14 wide gives 2, one 7
    // wide gives 1.5.
    painter->setPen(QPen(QColor(QString::fromLatin1(theme::kBlack)), std::max(1.5, box.width() / 7.0), Qt::SolidLine,
                         Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(tick);
    painter->restore();
}

}  // namespace sorvane
