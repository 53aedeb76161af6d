#include "TreemapRenderer.h"

#include "FileTypeGroups.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sorvane {

namespace {

// Unit vector towards the light: up and to the left, mostly from the front.
constexpr double kLightX = -1.0 / 10.247;
constexpr double kLightY = -2.0 / 10.247;
constexpr double kLightZ = 10.0 / 10.247;

// 1 / sqrt(v) for v >= 1, to a thousandth: the shading needs no more, and a
// division and a square root per pixel cost more than the rest of it.
float inverse_sqrt(float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits = 0x5f3759dfu - (bits >> 1);
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r * (1.5f - 0.5f * v * r * r);
}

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
    // The image's rows straight from its buffer, taken once: scanLine() and
    // bits() check for a shared copy at every call, and most tiles are a
    // few pixels.
    const Pixels pixels{image.bits(), image.bytesPerLine(), image.width(), image.height()};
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
        shade_tile(pixels, tile, FileTypeGroups::rgb(group), hatched);
    }
    frame_folders(image, layout);
    if (look.name)
        write_names(image, layout, look);
    return image;
}

void TreemapRenderer::shade_tile(const Pixels& image, const TreemapTile& tile, std::uint32_t rgb, bool hatched)
{
    const int x0 = std::max(tile.px0(), 0), x1 = std::min(tile.px1(), image.width);
    const int y0 = std::max(tile.py0(), 0), y1 = std::min(tile.py1(), image.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    // light() per pixel in single precision, what depends on the row alone
    // out of the inner loop: a million tiles' worth of pixels is the bulk
    // of a drawing.
    const float lx = static_cast<float>(kLightX), ly = static_cast<float>(kLightY), lz = static_cast<float>(kLightZ);
    const float ambient = static_cast<float>(kAmbient), diffuse = static_cast<float>(kDiffuse);
    // Brightness in 1/256 steps times each channel, in integers: one
    // conversion a pixel instead of three.
    const std::uint32_t colour[2][3] = {
        {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff},
        {(kTint >> 16) & 0xff, (kTint >> 8) & 0xff, kTint & 0xff},
    };
    const auto channel = [](std::uint32_t c, std::uint32_t k256) {
        const std::uint32_t v = (c * k256 + 128) >> 8;
        return v > 255 ? 255u : v;
    };
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* const line = image.row(y);
        const float ny = -(2 * tile.ay * (y + 0.5f) + tile.by);
        const float row_light = ny * ly + lz;
        const float row_norm = ny * ny + 1;
        for (int x = x0; x < x1; ++x) {
            const float nx = -(2 * tile.ax * (x + 0.5f) + tile.bx);
            const float cosine = (nx * lx + row_light) * inverse_sqrt(nx * nx + row_norm);
            const float k = ambient + diffuse * (cosine > 0 ? cosine : 0.0f);
            const auto k256 = static_cast<std::uint32_t>(k * 256.0f);
            const std::uint32_t* c = colour[hatched && (x + y) % kHatchPeriod < kHatchWidth];
            line[x] = 0xff000000u | channel(c[0], k256) << 16 | channel(c[1], k256) << 8 | channel(c[2], k256);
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
