#include "TreemapRenderer.h"

#include "FileTypeGroups.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

// Unit vector towards the light: up and to the left, mostly from the front.
constexpr double kLightX = -1.0 / 10.247;
constexpr double kLightY = -2.0 / 10.247;
constexpr double kLightZ = 10.0 / 10.247;

// Cleanable areas are hatched in the accent colour, so that the colour of
// the file type still shows between the stripes.
constexpr std::uint32_t kTint = 0x00ff88;
constexpr int kHatchPeriod = 6;
constexpr int kHatchWidth = 2;

// Names go only where they can be read, and not so many that drawing them
// costs more than the map.
constexpr int kMinNameWidth = 44;
constexpr int kMinNameHeight = 15;
constexpr int kMaxNames = 600;
// A folder's frame only where it is large enough not to swamp its content.
constexpr int kMinFramedSide = 6;

std::uint32_t scaled(std::uint32_t rgb, double k)
{
    const auto channel = [k](std::uint32_t c) {
        return static_cast<std::uint32_t>(std::min(255.0, c * k + 0.5));
    };
    return 0xff000000u | channel((rgb >> 16) & 0xff) << 16 | channel((rgb >> 8) & 0xff) << 8 | channel(rgb & 0xff);
}

}  // namespace

double TreemapRenderer::light(const TreemapTile& t, double x, double y)
{
    const double nx = -(2 * t.ax * x + t.bx);
    const double ny = -(2 * t.ay * y + t.by);
    const double cosine = (nx * kLightX + ny * kLightY + kLightZ) / std::sqrt(nx * nx + ny * ny + 1);
    return kAmbient + kDiffuse * std::max(0.0, cosine);
}

QImage TreemapRenderer::render(const TreemapLayout& layout, const Look& look)
{
    QImage image(std::max(layout.width(), 1), std::max(layout.height(), 1), QImage::Format_RGB32);
    image.fill(QColor(0x0d, 0x0d, 0x0d));
    const auto& tiles = layout.tiles();
    for (std::uint32_t i = 0; i < tiles.size(); ++i) {
        if (!layout.is_leaf(i))
            continue;
        const TreemapTile& tile = tiles[i];
        auto group = FileTypeGroups::Folder;
        if (!tile.remainder && look.groups && tile.entry < look.groups->size())
            group = static_cast<FileTypeGroups::Group>((*look.groups)[tile.entry]);
        const bool hatched = look.tint_cleanable && look.cleanable && tile.entry < look.cleanable->size() &&
                             (*look.cleanable)[tile.entry] != 0;
        shade_tile(image, tile, FileTypeGroups::rgb(group), hatched);
    }
    frame_folders(image, layout);
    if (look.name)
        write_names(image, layout, look);
    return image;
}

void TreemapRenderer::shade_tile(QImage& image, const TreemapTile& tile, std::uint32_t rgb, bool hatched)
{
    const int x0 = std::max(tile.px0(), 0), x1 = std::min(tile.px1(), image.width());
    const int y0 = std::max(tile.py0(), 0), y1 = std::min(tile.py1(), image.height());
    for (int y = y0; y < y1; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const double cy = y + 0.5;
        for (int x = x0; x < x1; ++x) {
            const double k = light(tile, x + 0.5, cy);
            const bool stripe = hatched && (x + y) % kHatchPeriod < kHatchWidth;
            line[x] = scaled(stripe ? kTint : rgb, k);
        }
    }
}

void TreemapRenderer::frame_folders(QImage& image, const TreemapLayout& layout)
{
    const auto darken = [&image](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
            return;
        auto* px = reinterpret_cast<std::uint32_t*>(image.scanLine(y)) + x;
        *px = 0xff000000u | ((*px >> 2) & 0x3f3f3f);
    };
    const auto& tiles = layout.tiles();
    for (std::uint32_t i = 1; i < tiles.size(); ++i) {
        const TreemapTile& t = tiles[i];
        if (layout.is_leaf(i) || t.remainder)
            continue;
        const int x0 = t.px0(), x1 = t.px1() - 1, y0 = t.py0(), y1 = t.py1() - 1;
        if (x1 - x0 < kMinFramedSide || y1 - y0 < kMinFramedSide)
            continue;
        for (int x = x0; x <= x1; ++x) {
            darken(x, y0);
            darken(x, y1);
        }
        for (int y = y0 + 1; y < y1; ++y) {
            darken(x0, y);
            darken(x1, y);
        }
    }
}

void TreemapRenderer::write_names(QImage& image, const TreemapLayout& layout, const Look& look)
{
    QPainter painter(&image);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("sans-serif")});
    font.setPixelSize(11);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int written = 0;
    // Nested folders share their top-left corner: the outermost one's name
    // is written there, and nothing over a name already written.
    std::vector<QRect> taken;
    const auto& tiles = layout.tiles();
    // Largest first, in pre-order: the top folders and the big files get
    // their names before the cap is reached.
    for (std::uint32_t i = 1; i < tiles.size() && written < kMaxNames; ++i) {
        const TreemapTile& t = tiles[i];
        if (t.remainder)
            continue;
        const QRect box(t.px0() + 2, t.py0() + 1, t.px1() - t.px0() - 4, t.py1() - t.py0() - 2);
        if (box.width() < kMinNameWidth || box.height() < kMinNameHeight)
            continue;
        const bool folder = !layout.is_leaf(i);
        // A folder's name needs a band above its content; a small folder's
        // would only cover its files.
        if (folder && (box.width() < 3 * kMinNameWidth || box.height() < 4 * kMinNameHeight))
            continue;
        const QString text = metrics.elidedText(look.name(t.entry), Qt::ElideMiddle, box.width());
        if (text.isEmpty() || text == QStringLiteral("…"))
            continue;
        const int flags = folder ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignCenter;
        const QRect used = metrics.boundingRect(box, flags, text).adjusted(-1, -1, 2, 2);
        if (std::any_of(taken.begin(), taken.end(), [&used](const QRect& r) { return r.intersects(used); }))
            continue;
        taken.push_back(used);
        painter.setPen(QColor(0, 0, 0, 170));
        painter.drawText(box.translated(1, 1), flags, text);
        painter.setPen(QColor(0xff, 0xff, 0xff));
        painter.drawText(box, flags, text);
        ++written;
    }
}

}  // namespace sorvane
