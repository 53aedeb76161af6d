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

// max(v, 0) in integer steps: a comparison here becomes a branch, and a
// branch keeps the compiler from lighting several pixels in one instruction.
float non_negative(float v)
{
    std::int32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= ~(bits >> 31);  // a set sign bit clears every bit: +0
    float r;
    std::memcpy(&r, &bits, sizeof r);
    return r;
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

// Brightness is used in 1/256 steps; the brightest a cushion gets is about
// 1.07 (ambient plus diffuse), so 512 steps hold every one with room to spare.
constexpr std::uint32_t kSteps = 512;

// Each colour's pixel at every brightness step, worked out once: a pixel
// then costs one look-up instead of three multiplications and clamps.
// Colours 0 to kCount - 1 are the groups', the last one the tint's.
class Palette {
public:
    Palette()
    {
        for (int g = 0; g <= FileTypeGroups::kCount; ++g) {
            const std::uint32_t rgb =
                g < FileTypeGroups::kCount ? FileTypeGroups::rgb(static_cast<FileTypeGroups::Group>(g)) : kTint;
            for (std::uint32_t k = 0; k < kSteps; ++k)
                pixels_[g][k] = 0xff000000u | channel(rgb >> 16, k) << 16 | channel(rgb >> 8, k) << 8 |
                                channel(rgb, k);
        }
    }
    const std::uint32_t* of(FileTypeGroups::Group group) const { return pixels_[group]; }
    const std::uint32_t* tint() const { return pixels_[FileTypeGroups::kCount]; }

private:
    static std::uint32_t channel(std::uint32_t rgb, std::uint32_t k256)
    {
        const std::uint32_t v = ((rgb & 0xff) * k256 + 128) >> 8;
        return v > 255 ? 255u : v;
    }

    std::uint32_t pixels_[FileTypeGroups::kCount + 1][kSteps];
};

const Palette& palette()
{
    static const Palette p;
    return p;
}

// Pixels are lit this many at a time, in a loop of fixed length that the
// compiler turns into vector instructions; a row's last few are lit too and
// not written.
constexpr int kLanes = 4;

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
    const Palette& colours = palette();
    const bool hatching = look.tint_cleanable && look.cleanable;
    // One pass over the tiles, which are many more than the few folders
    // large enough for a frame or tiles for a name: those are noted on the
    // way, and framed and named after all is shaded.
    std::vector<std::uint32_t> framed, named;
    for (std::uint32_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& tile = tiles[i];
        if (i > 0 && !tile.remainder) {
            const int w = tile.px1() - tile.px0(), h = tile.py1() - tile.py0();
            if (!layout.is_leaf(i) && w - 1 >= kMinFramedSide && h - 1 >= kMinFramedSide)
                framed.push_back(i);
            if (look.name && w - 4 >= kMinNameWidth && h - 2 >= kMinNameHeight)
                named.push_back(i);
        }
        if (!layout.is_leaf(i))
            continue;
        auto group = FileTypeGroups::Folder;
        if (!tile.remainder && look.groups && tile.entry < look.groups->size())
            group = static_cast<FileTypeGroups::Group>((*look.groups)[tile.entry]);
        if (group >= FileTypeGroups::kCount)
            group = FileTypeGroups::Other;  // as FileTypeGroups::rgb reads a group out of range
        const bool hatched = hatching && tile.entry < look.cleanable->size() && (*look.cleanable)[tile.entry] != 0;
        shade_tile(pixels, tile, colours.of(group), hatched ? colours.tint() : nullptr);
    }
    frame_folders(pixels, layout, framed);
    if (look.name)
        write_names(image, layout, look, named);
    return image;
}

void TreemapRenderer::shade_tile(const Pixels& image, const TreemapTile& tile, const std::uint32_t* colours,
                                 const std::uint32_t* hatch)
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
    const float ax2 = 2 * tile.ax, bx = tile.bx;
    // Where the first row's first pixel lies in the stripes of the hatching.
    int row_stripe = hatch ? (x0 + y0) % kHatchPeriod : 0;
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* const line = image.row(y);
        const float ny = -(2 * tile.ay * (y + 0.5f) + tile.by);
        const float row_light = ny * ly + lz;
        const float row_norm = ny * ny + 1;
        int stripe = row_stripe;
        row_stripe = row_stripe + 1 == kHatchPeriod ? 0 : row_stripe + 1;
        for (int x = x0; x < x1; x += kLanes) {
            std::uint32_t step[kLanes];
            for (int l = 0; l < kLanes; ++l) {
                const float nx = -(ax2 * (static_cast<float>(x + l) + 0.5f) + bx);
                const float cosine = (nx * lx + row_light) * inverse_sqrt(nx * nx + row_norm);
                const float k = ambient + diffuse * non_negative(cosine);
                step[l] = static_cast<std::uint32_t>(static_cast<std::int32_t>(k * 256.0f));
            }
            for (std::uint32_t& k : step)
                k = k < kSteps ? k : kSteps - 1;
            const int n = std::min(kLanes, x1 - x);
            if (!hatch) {
                for (int l = 0; l < n; ++l)
                    line[x + l] = colours[step[l]];
                continue;
            }
            for (int l = 0; l < n; ++l) {
                line[x + l] = (stripe < kHatchWidth ? hatch : colours)[step[l]];
                stripe = stripe + 1 == kHatchPeriod ? 0 : stripe + 1;
            }
        }
    }
}

void TreemapRenderer::frame_folders(const Pixels& image, const TreemapLayout& layout,
                                    const std::vector<std::uint32_t>& folders)
{
    const auto darken = [](std::uint32_t& px) { px = 0xff000000u | ((px >> 2) & 0x3f3f3f); };
    // A frame's lines, cut to the image once: each pixel of them is darkened
    // once for each folder whose edge it is.
    const auto line_across = [&](int y, int from, int to) {
        if (y < 0 || y >= image.height)
            return;
        std::uint32_t* row = image.row(y);
        for (int x = std::max(from, 0); x <= std::min(to, image.width - 1); ++x)
            darken(row[x]);
    };
    const auto line_down = [&](int x, int from, int to) {
        if (x < 0 || x >= image.width)
            return;
        for (int y = std::max(from, 0); y <= std::min(to, image.height - 1); ++y)
            darken(image.row(y)[x]);
    };
    for (const std::uint32_t i : folders) {
        const TreemapTile& t = layout.tiles()[i];
        const int x0 = t.px0(), x1 = t.px1() - 1, y0 = t.py0(), y1 = t.py1() - 1;
        line_across(y0, x0, x1);
        line_across(y1, x0, x1);
        line_down(x0, y0 + 1, y1 - 1);
        line_down(x1, y0 + 1, y1 - 1);
    }
}

void TreemapRenderer::write_names(QImage& image, const TreemapLayout& layout, const Look& look,
                                  const std::vector<std::uint32_t>& tiles_to_name)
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
    taken.reserve(kMaxNames);
    // Largest first, in pre-order: the top folders and the big files get
    // their names before the cap is reached.
    for (std::size_t n = 0; n < tiles_to_name.size() && written < kMaxNames; ++n) {
        const std::uint32_t i = tiles_to_name[n];
        const TreemapTile& t = layout.tiles()[i];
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
