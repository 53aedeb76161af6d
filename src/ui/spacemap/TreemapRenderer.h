#pragma once

#include "TreemapLayout.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace sorvane {

// Shades a layout into one image with the cushions of van Wijk and van de
// Wetering: each tile is lit as the surface its own ridge and those of all
// the tiles above it make, so that nesting shows without a line drawn.
// Only the tiles with nothing below them are painted, each pixel once.
// Plain pixel work and a painter on an image: safe off the GUI thread.
class TreemapRenderer {
public:
    struct Look {
        // Per entry of the tree: its FileTypeGroups::Group (folders: Folder).
        const std::vector<std::uint8_t>* groups = nullptr;
        // Per entry: non-zero where a category's clean would remove it.
        // Drawn only with `tint_cleanable`.
        const std::vector<std::uint8_t>* cleanable = nullptr;
        bool tint_cleanable = false;
        // The name written on a tile wide enough for it; empty: no names.
        std::function<QString(TreemapSource::Entry)> name;
    };

    // Ambient and diffuse parts of the light, and where it comes from (the
    // upper left, as the eye expects light on a screen).
    static constexpr double kAmbient = 0.22;
    static constexpr double kDiffuse = 0.85;

    static QImage render(const TreemapLayout& layout, const Look& look);

    // The brightness of one pixel of a tile's cushion, 0 to about 1.
    static double light(const TreemapTile& tile, double x, double y);

private:
    struct Pixels {
        uchar* bits;
        qsizetype stride;
        int width, height;
        std::uint32_t* row(int y) const { return reinterpret_cast<std::uint32_t*>(bits + y * stride); }
    };

    // `colours` and `hatch` (null: no hatching): the pixel at each brightness
    // step, of the tile's colour and of the tint.
    static void shade_tile(const Pixels& image, const TreemapTile& tile, const std::uint32_t* colours,
                           const std::uint32_t* hatch);
    // The folders to frame and the tiles that may take a name, as render() found them.
    static void frame_folders(const Pixels& image, const TreemapLayout& layout, const std::vector<std::uint32_t>& folders);
    static void write_names(QImage& image, const TreemapLayout& layout, const Look& look,
                            const std::vector<std::uint32_t>& tiles_to_name);
};

}  // namespace sorvane
