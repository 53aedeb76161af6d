/*
 * Paints a ready-made frame and turns pointer positions into entries of the tree. Mouse handlers
 * go through entry_at() or top_entry_at(), which scale a widget point into the layout's pixels and
 * look up the tile there; the result leaves as a signal, so the owner decides what a click means.
 * The setters only store state and ask for a repaint. Hover and selection are kept as entries
 * rather than tile indexes, so they still fit after set_frame() brings a layout with other tiles.
 */
#include "SpaceMapView.h"

#include "Theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace sorvane {

SpaceMapView::SpaceMapView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("space_map_view"));
    // Without tracking, move events come only while a button is held and hovering would not work.
    setMouseTracking(true);
    setMinimumSize(200, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
}

void SpaceMapView::set_frame(std::shared_ptr<const SpaceMapFrame> frame)
{
    frame_ = std::move(frame);
    // The new frame is drawn whole: a leftover preview rectangle belongs to the old image's
    // pixels, and would also keep tile_at() answering nothing.
    preview_.reset();
    update();
}

void SpaceMapView::preview_tile(std::uint32_t tile)
{
    if (!frame_ || tile >= frame_->layout.tiles().size())
        return;
    const TreemapTile& t = frame_->layout.tiles()[tile];
    // The far edges of a tile are exclusive, while QRect's two-corner constructor includes both
    // corners. A tile from x 10 to 20 gives corners 10 and 19, a width of 10.
    preview_ = QRect(QPoint(t.px0(), t.py0()), QPoint(t.px1() - 1, t.py1() - 1));
    hovered_.reset();
    update();
}

void SpaceMapView::set_selected(std::optional<Entry> entry)
{
    selected_ = entry;
    update();
}

void SpaceMapView::set_placeholder(const QString& text)
{
    placeholder_ = text;
    update();
}

QPoint SpaceMapView::to_layout(const QPoint& point) const
{
    // The image may still be of the size before a resize: it is shown
    // stretched, and a point is read through the same stretch.
    const TreemapLayout& layout = frame_->layout;
    // With a layout 800 wide shown in a widget 400 wide the factor is 2, so x 100 in the widget
    // reads x 200 in the layout. The caller must have checked frame_.
    const double sx = width() > 0 ? double(layout.width()) / width() : 1;
    const double sy = height() > 0 ? double(layout.height()) / height() : 1;
    return QPoint(int(point.x() * sx), int(point.y() * sy));
}

std::optional<std::uint32_t> SpaceMapView::tile_at(const QPoint& point) const
{
    if (!frame_ || frame_->layout.empty() || preview_)
        return std::nullopt;
    const QPoint p = to_layout(point);
    return frame_->layout.tile_at(p.x(), p.y());
}

std::optional<TreemapSource::Entry> SpaceMapView::entry_at(const QPoint& point) const
{
    const auto tile = tile_at(point);
    if (!tile)
        return std::nullopt;
    return frame_->layout.tiles()[*tile].entry;
}

std::optional<TreemapSource::Entry> SpaceMapView::top_entry_at(const QPoint& point) const
{
    auto tile = tile_at(point);
    // Tile 0 is the shown folder itself, so a point on it lies in none of its children.
    if (!tile || *tile == 0)
        return std::nullopt;
    const auto& tiles = frame_->layout.tiles();
    // Climbs until the parent is tile 0; the tile it stops at is a direct child of the shown
    // folder.
    while (tiles[*tile].parent != 0)
        tile = tiles[*tile].parent;
    return tiles[*tile].entry;
}

QRectF SpaceMapView::tile_rect(std::uint32_t tile) const
{
    const TreemapLayout& layout = frame_->layout;
    const TreemapTile& t = layout.tiles()[tile];
    // The inverse of the stretch in to_layout(), kept in fractions so that neighbouring tiles
    // still meet.
    const double sx = layout.width() > 0 ? double(width()) / layout.width() : 1;
    const double sy = layout.height() > 0 ? double(height()) / layout.height() : 1;
    return QRectF(t.px0() * sx, t.py0() * sy, (t.px1() - t.px0()) * sx, (t.py1() - t.py0()) * sy);
}

void SpaceMapView::frame_tile(QPainter& painter, std::optional<Entry> entry, const QColor& color, int width) const
{
    if (!entry)
        return;
    const auto tile = frame_->layout.tile_of(*entry);
    if (!tile)
        return;
    // A pen paints half its width on each side of the line, so the rectangle shrinks by that half
    // and the coloured stroke stays inside the tile.
    const QRectF r = tile_rect(*tile).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0);
    painter.setBrush(Qt::NoBrush);
    // The dark line goes first and is two wider, leaving a rim one pixel wide on both sides of the
    // coloured one, which shows on light and dark tiles alike.
    painter.setPen(QPen(QColor(0, 0, 0, 200), width + 2));
    painter.drawRect(r);
    painter.setPen(QPen(color, width));
    painter.drawRect(r);
}

void SpaceMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!frame_ || frame_->image.isNull()) {
        painter.fillRect(rect(), QColor(theme::kCardSurface));
        painter.setPen(QColor(theme::kGrey666));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
        return;
    }
    if (preview_) {
        painter.drawImage(QRect(QPoint(0, 0), size()), frame_->image, *preview_);
        return;
    }
    painter.drawImage(QRect(QPoint(0, 0), size()), frame_->image);
    // A tile both hovered and selected gets the selection's frame only. The selection is drawn
    // last so that it lies on top where frames touch.
    frame_tile(painter, hovered_ != selected_ ? hovered_ : std::nullopt, QColor(255, 255, 255, 140), 1);
    frame_tile(painter, selected_, QColor(theme::kWhite), 2);
}

void SpaceMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized(size());
}

void SpaceMapView::mouseMoveEvent(QMouseEvent* event)
{
    const auto entry = entry_at(event->pos());
    // Moves within one tile end here, so the repaint, the signal and the tooltip text cost nothing
    // per pixel moved.
    if (entry != hovered_) {
        hovered_ = entry;
        update();
        emit hovered(entry);
        // The tooltip follows the tile, not only the pointer's rest.
        if (entry && tooltip_text_)
            QToolTip::showText(event->globalPos(), tooltip_text_(*entry), this);
        else
            QToolTip::hideText();
    }
    QWidget::mouseMoveEvent(event);
}

bool SpaceMapView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto entry = entry_at(help->pos());
        if (entry && tooltip_text_)
            QToolTip::showText(help->globalPos(), tooltip_text_(*entry), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void SpaceMapView::leaveEvent(QEvent* event)
{
    hovered_.reset();
    update();
    emit hovered(std::nullopt);
    QWidget::leaveEvent(event);
}

void SpaceMapView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const auto entry = entry_at(event->pos());
    if (!entry)
        return;
    if (event->button() == Qt::LeftButton)
        emit clicked(*entry);
    else if (event->button() == Qt::RightButton) {
        // Sent before the menu request, so directly connected receivers have handled the click on
        // this entry by the time the menu is asked for.
        emit clicked(*entry);
        emit context_menu_requested(*entry, event->globalPos());
    }
}

void SpaceMapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto top = top_entry_at(event->pos()))
        emit double_clicked(*top);
}

}  // namespace sorvane
