/*
 * Paints the combo box as usual and then fills a triangle over its drop-down part. The paint code
 * asks arrow_rect for the place each time, so the arrow follows the widget's size and style.
 */
#include "DriveSelector.h"

#include "Theme.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace sorvane {

namespace {

constexpr int kArrowWidth = 12;
constexpr int kArrowHeight = 7;

}  // namespace

DriveSelector::DriveSelector(QWidget* parent) : QComboBox(parent) {}

QRect DriveSelector::arrow_rect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect drop_down = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    QRect arrow(0, 0, kArrowWidth, kArrowHeight);
    arrow.moveCenter(drop_down.center());
    return arrow;
}

void DriveSelector::paintEvent(QPaintEvent* event)
{
    // Must come first, or the base class would paint over the triangle.
    QComboBox::paintEvent(event);
    // As a QRectF the right edge is left + 12; QRect::right() would give left + 11.
    const QRectF arrow = arrow_rect();
    QPainterPath triangle;
    triangle.moveTo(arrow.topLeft());
    triangle.lineTo(arrow.topRight());
    triangle.lineTo(arrow.center().x(), arrow.bottom());
    triangle.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, QColor(QString::fromUtf8(isEnabled() ? theme::kAccent : theme::kGrey444)));
}

}  // namespace sorvane
