#pragma once

#include "SpaceMapFrame.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

// Shows the map's latest image and answers the pointer from its layout: it
// draws nothing but the image, the hovered and the selected tile's frames.
// Until the image for a new size arrives, the old one is shown scaled.
class SpaceMapView : public QWidget {
    Q_OBJECT
public:
    using Entry = TreemapSource::Entry;

    explicit SpaceMapView(QWidget* parent = nullptr);

    void set_frame(std::shared_ptr<const SpaceMapFrame> frame);
    // Until the next frame: the part of the shown image where a folder's
    // tile lies, stretched over the whole view (a zoom shows at once what
    // it will show, then the new drawing). The pointer finds nothing meanwhile.
    void preview_tile(std::uint32_t tile);
    const std::shared_ptr<const SpaceMapFrame>& frame() const { return frame_; }
    void set_selected(std::optional<Entry> entry);
    std::optional<Entry> selected() const { return selected_; }
    // What the tooltip says of an entry (set by the page).
    void set_tooltip_text(std::function<QString(Entry)> text) { tooltip_text_ = std::move(text); }
    // The text shown while there is no map.
    void set_placeholder(const QString& text);

    // The tile under a point of the widget, from the layout it shows.
    std::optional<std::uint32_t> tile_at(const QPoint& point) const;
    // The entry under a point, and the child of the shown folder that holds it.
    std::optional<Entry> entry_at(const QPoint& point) const;
    std::optional<Entry> top_entry_at(const QPoint& point) const;
    // Where a tile of the shown layout lies in the widget.
    QRectF tile_rect(std::uint32_t tile) const;

signals:
    void hovered(std::optional<sorvane::TreemapSource::Entry> entry);
    void clicked(sorvane::TreemapSource::Entry entry);
    void double_clicked(sorvane::TreemapSource::Entry top_entry);
    void context_menu_requested(sorvane::TreemapSource::Entry entry, const QPoint& global_pos);
    void resized(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPoint to_layout(const QPoint& point) const;
    void frame_tile(QPainter& painter, std::optional<Entry> entry, const QColor& color, int width) const;

    std::shared_ptr<const SpaceMapFrame> frame_;
    std::optional<QRect> preview_;  // in the image's pixels
    std::optional<Entry> selected_;
    std::optional<Entry> hovered_;
    std::function<QString(Entry)> tooltip_text_;
    QString placeholder_;
};

}  // namespace sorvane
