#pragma once

#include "TreemapIndex.h"
#include "TreemapSource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

// One rectangle of the map, in pixels of the image. Edges are kept rather
// than width and height, so that two tiles that touch share the very same
// edge value and round to the same pixel column: no gap, no overlap.
struct TreemapTile {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The cushion's surface over this tile: z = a_x*x^2 + b_x*x + a_y*y^2 + b_y*y,
    // the ridges of the tile and of all the tiles that hold it added up.
    float ax = 0, bx = 0, ay = 0, by = 0;
    TreemapSource::Entry entry = 0;
    std::uint32_t parent = kNone;  // index of the holding tile
    std::uint32_t end = 0;         // one past the last tile below this one
    std::uint16_t depth = 0;
    // The part of the parent's area that no child covers: children too small
    // to draw and the folder's own allocation. Its entry is the parent's.
    bool remainder = false;

    static constexpr std::uint32_t kNone = 0xffffffffu;

    float area() const { return (x1 - x0) * (y1 - y0); }
    // Half a pixel rounds up. Edges are never negative, so no library call is
    // needed for it: this runs for every tile drawn and every tile looked at.
    static int edge_pixel(float edge) { return static_cast<int>(edge + 0.5f); }
    // The pixels the tile covers: columns [px0, px1) and rows [py0, py1).
    int px0() const { return edge_pixel(x0); }
    int px1() const { return edge_pixel(x1); }
    int py0() const { return edge_pixel(y0); }
    int py1() const { return edge_pixel(y1); }
    bool covers_pixel(int x, int y) const;
};

// The squarified treemap of Bruls, Huizing and van Wijk: each folder's
// children, largest first, are laid in rows along the shorter side of the
// space that is left, a row taking items for as long as that makes its
// worst aspect ratio no worse. Tiles are in pre-order: a tile, then all the
// tiles below it, so a subtree is the range [index, end). A tile is laid out
// only when its area is at least one pixel; the rest of its folder's area
// stays with the folder (a remainder tile).
class TreemapLayout {
public:
    // Cushion heights: the first level's ridge, and how each level below
    // scales the one above (the values the cushion paper recommends).
    static constexpr double kRidgeHeight = 0.5;
    static constexpr double kRidgeFalloff = 0.75;

    TreemapLayout() = default;

    // Lays out `root` and everything below it into a width x height image.
    // An empty root, one the index does not hold, or an image of no pixels
    // gives no tiles.
    static TreemapLayout build(const TreemapIndex& index, TreemapSource::Entry root, int width, int height);
    // The same, with an index made for this layout alone.
    static TreemapLayout build(const TreemapSource& source, TreemapSource::Entry root, int width, int height);

    const std::vector<TreemapTile>& tiles() const { return tiles_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return tiles_.empty(); }

    // The deepest tile that covers the pixel (x, y); nullopt outside the map.
    std::optional<std::uint32_t> tile_at(int x, int y) const;
    // The tile of an entry, if the entry was laid out (a remainder never is).
    std::optional<std::uint32_t> tile_of(TreemapSource::Entry entry) const;
    // Whether a tile is drawn itself: it has no tiles below it.
    bool is_leaf(std::uint32_t tile) const { return tiles_[tile].end == tile + 1; }

private:
    struct Pending {
        double x0, y0, x1, y1;
        TreemapIndex::Node node;
        std::uint32_t parent;
        std::uint16_t depth;
        bool remainder;
    };

    // Buffers kept across folders, so that a layout allocates nothing a tile.
    struct Scratch {
        std::vector<Pending> stack;
        std::vector<Pending> row_tiles;
        std::vector<double> areas;
        std::vector<std::uint32_t> open;
    };

    std::uint32_t add_tile(const TreemapIndex& index, const Pending& p);
    void lay_out_children(const TreemapIndex& index, std::uint32_t tile, TreemapIndex::Node node, double scale,
                          Scratch& scratch);

    std::vector<TreemapTile> tiles_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace sorvane
