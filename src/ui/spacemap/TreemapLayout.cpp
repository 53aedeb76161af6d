#include "TreemapLayout.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {

// The worse of the aspect ratios in a row of areas from `largest` down to
// `smallest` adding up to `sum`, laid along a side of length `side`.
double worst_ratio(double largest, double smallest, double sum, double side)
{
    const double sum2 = sum * sum;
    const double side2 = side * side;
    return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

// The ridge's height at each depth, worked out once: below 64 levels it is
// too flat to see.
struct RidgeHeights {
    double at[64];
    RidgeHeights()
    {
        double h = TreemapLayout::kRidgeHeight;
        for (double& a : at) {
            a = h;
            h *= TreemapLayout::kRidgeFalloff;
        }
    }
    double operator()(int depth) const { return depth < 64 ? at[depth] : 0.0; }
};

const RidgeHeights kRidgeHeights;

// One parabolic ridge across [lo, hi] of height h: its coefficients are
// added to a surface z = a*t^2 + b*t.
void add_ridge(double lo, double hi, double h, float& a, float& b)
{
    const double d = hi - lo;
    if (d <= 0)
        return;
    a = static_cast<float>(a - 4 * h / d);
    b = static_cast<float>(b + 4 * h * (hi + lo) / d);
}

}  // namespace

bool TreemapTile::covers_pixel(int x, int y) const
{
    return x >= px0() && x < px1() && y >= py0() && y < py1();
}

TreemapLayout TreemapLayout::build(const TreemapSource& source, TreemapSource::Entry root, int width, int height)
{
    return build(TreemapIndex::build(source, root), root, width, height);
}

TreemapLayout TreemapLayout::build(const TreemapIndex& index, TreemapSource::Entry root, int width, int height)
{
    TreemapLayout layout;
    layout.width_ = std::max(width, 0);
    layout.height_ = std::max(height, 0);
    const TreemapIndex::Node top = index.node_of(root);
    if (width <= 0 || height <= 0 || top == TreemapIndex::kNone || index.size(top) == 0)
        return layout;
    // Every entry's area is its size times one scale, at whatever depth.
    const double scale = static_cast<double>(width) * height / static_cast<double>(index.size(top));

    // Depth first with a stack of our own: a chain of folders can be deeper
    // than a thread's stack would allow.
    Scratch scratch;
    std::vector<Pending>& stack = scratch.stack;
    stack.push_back(Pending{0, 0, static_cast<double>(width), static_cast<double>(height), top, TreemapTile::kNone,
                            0, false});
    // The tiles whose subtrees are still being laid out, the root first: a
    // tile's subtree ends where the first tile that is not in it begins.
    std::vector<std::uint32_t>& open = scratch.open;
    auto& tiles = layout.tiles_;
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        while (!open.empty() && open.back() != next.parent) {
            tiles[open.back()].end = static_cast<std::uint32_t>(tiles.size());
            open.pop_back();
        }
        const std::uint32_t tile = layout.add_tile(index, next);
        open.push_back(tile);
        if (!next.remainder && index.child_count(next.node) > 0)
            layout.lay_out_children(index, tile, next.node, scale, scratch);
    }
    for (const std::uint32_t t : open)
        tiles[t].end = static_cast<std::uint32_t>(tiles.size());
    return layout;
}

std::uint32_t TreemapLayout::add_tile(const TreemapIndex& index, const Pending& p)
{
    TreemapTile t;
    t.x0 = static_cast<float>(p.x0);
    t.y0 = static_cast<float>(p.y0);
    t.x1 = static_cast<float>(p.x1);
    t.y1 = static_cast<float>(p.y1);
    t.entry = index.entry(p.node);
    t.parent = p.parent;
    t.depth = p.depth;
    t.remainder = p.remainder;
    if (p.parent != TreemapTile::kNone) {
        const TreemapTile& up = tiles_[p.parent];
        t.ax = up.ax;
        t.bx = up.bx;
        t.ay = up.ay;
        t.by = up.by;
    }
    const double h = kRidgeHeights(p.depth);
    add_ridge(p.x0, p.x1, h, t.ax, t.bx);
    add_ridge(p.y0, p.y1, h, t.ay, t.by);
    const auto at = static_cast<std::uint32_t>(tiles_.size());
    t.end = at + 1;
    tiles_.push_back(t);
    return at;
}

void TreemapLayout::lay_out_children(const TreemapIndex& index, std::uint32_t tile, TreemapIndex::Node node,
                                     double scale, Scratch& scratch)
{
    std::vector<Pending>& stack = scratch.stack;
    std::vector<Pending>& row_tiles = scratch.row_tiles;
    std::vector<double>& areas = scratch.areas;
    const TreemapTile parent = tiles_[tile];
    // The space still free, from the parent's stored edges: the outer edges
    // of the children are then exactly the parent's.
    double x0 = parent.x0, y0 = parent.y0, x1 = parent.x1, y1 = parent.y1;
    const auto depth = static_cast<std::uint16_t>(std::min<int>(parent.depth + 1, 0xffff));
    const std::uint32_t n = index.child_count(node);
    const TreemapIndex::Node first_child = index.first_child(node);
    // The list ends at the first child under a pixel, since all that follow
    // are smaller still.
    areas.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        const double a = static_cast<double>(index.size(first_child + i)) * scale;
        if (a < 1)
            break;
        areas.push_back(a);
    }
    const auto drawable = static_cast<std::uint32_t>(areas.size());
    const auto area_of = [&](std::uint32_t i) { return i < drawable ? areas[i] : 0.0; };

    row_tiles.clear();
    std::uint32_t i = 0;
    double first = area_of(0);
    while (i < drawable) {
        const double w = x1 - x0, h = y1 - y0;
        const double side = std::min(w, h);
        if (side <= 0)
            break;
        // Take items into the row while its worst aspect ratio gets no worse.
        double sum = first;
        double worst = worst_ratio(first, first, sum, side);
        std::uint32_t j = i + 1;
        double next = area_of(j);
        while (next >= 1) {
            const double with_next = worst_ratio(first, next, sum + next, side);
            if (with_next > worst)
                break;
            worst = with_next;
            sum += next;
            ++j;
            next = area_of(j);
        }
        // When nothing drawable follows and what is left is under a pixel,
        // the row reaches the far edge: no sliver of rounding is left over.
        const bool to_the_end = next < 1 && w * h - sum < 1;
        // Along the shorter side: a column at the left of a wide space, its
        // items stacked down; a row along the top of a tall one, side by side.
        const bool column = w >= h;
        double& near_edge = column ? x0 : y0;  // where the row lies; it moves on past it
        const double far_edge = column ? x1 : y1;
        const double along_from = column ? y0 : x0, along_to = column ? y1 : x1;
        const double thickness = sum / (column ? h : w);
        const double edge = to_the_end ? far_edge : std::min(far_edge, near_edge + thickness);
        double at = along_from;
        for (std::uint32_t k = i; k < j; ++k) {
            const double to = k + 1 == j ? along_to : std::min(along_to, at + area_of(k) / thickness);
            const TreemapIndex::Node child = first_child + k;
            row_tiles.push_back(column ? Pending{near_edge, at, edge, to, child, tile, depth, false}
                                       : Pending{at, near_edge, to, edge, child, tile, depth, false});
            at = to;
        }
        near_edge = edge;
        i = j;
        first = next;
    }
    // What no child took stays with the folder; a folder of which nothing
    // was drawn is itself the tile.
    if (!row_tiles.empty() && (x1 - x0) * (y1 - y0) >= 1)
        row_tiles.push_back(Pending{x0, y0, x1, y1, node, tile, depth, true});
    for (auto it = row_tiles.rbegin(); it != row_tiles.rend(); ++it)
        stack.push_back(*it);
}

std::optional<std::uint32_t> TreemapLayout::tile_at(int x, int y) const
{
    if (tiles_.empty() || !tiles_[0].covers_pixel(x, y))
        return std::nullopt;
    std::uint32_t t = 0;
    for (;;) {
        std::uint32_t i = t + 1;
        bool deeper = false;
        while (i < tiles_[t].end) {
            if (tiles_[i].covers_pixel(x, y)) {
                t = i;
                deeper = true;
                break;
            }
            i = tiles_[i].end;
        }
        if (!deeper)
            return t;
    }
}

std::optional<std::uint32_t> TreemapLayout::tile_of(TreemapSource::Entry entry) const
{
    for (std::uint32_t i = 0; i < tiles_.size(); ++i) {
        if (tiles_[i].entry == entry && !tiles_[i].remainder)
            return i;
    }
    return std::nullopt;
}

}  // namespace sorvane
