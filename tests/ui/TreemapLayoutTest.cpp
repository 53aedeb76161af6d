// The treemap's layout as data: what every layout must hold (tiles inside
// their folder, no overlap, no gap, areas true to sizes, nothing under a
// pixel), the squarified rows of the paper's own example, and which tile a
// pixel at an edge belongs to.
#include "HandBuiltTree.h"
#include "TreemapLayout.h"

#include <QtTest>

#include <cmath>
#include <map>

using namespace sorvane;

namespace {

// A reproducible tree: folders of files of widely spread sizes, some
// nested deep, many far too small to draw.
HandBuiltTree generated_tree(std::uint32_t seed, int folders, int files_per_folder)
{
    HandBuiltTree tree;
    std::uint64_t state = seed;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    };
    std::vector<TreemapSource::Entry> dirs{0};
    for (int f = 0; f < folders; ++f)
        dirs.push_back(tree.add(dirs[next() % dirs.size()], next() % 3 == 0 ? 4096 : 0, {}, SpaceMapTree::Kind::Folder));
    for (TreemapSource::Entry dir : dirs) {
        const int n = static_cast<int>(next() % (2 * files_per_folder + 1));
        for (int i = 0; i < n; ++i) {
            const int magnitude = static_cast<int>(next() % 9);  // 1 byte to ~100 MB
            std::uint64_t size = 1;
            for (int m = 0; m < magnitude; ++m)
                size *= 10;
            tree.add(dir, size + next() % size);
        }
    }
    return tree;
}

double aspect(const TreemapTile& t)
{
    const double w = t.x1 - t.x0, h = t.y1 - t.y0;
    return std::max(w / h, h / w);
}

}  // namespace

class TreemapLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void invariants_data();
    void invariants();
    void the_papers_example_is_squarified();
    void a_tile_under_a_pixel_stays_with_its_folder();
    void hit_testing_at_tile_edges();
    void hit_testing_agrees_with_the_pixels_every_tile_covers();
    void a_chain_deeper_than_a_stack_is_laid_out();
    void nothing_to_lay_out();
    void one_index_of_the_tree_lays_out_any_folder_of_it();
};

void TreemapLayoutTest::invariants_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("full hd") << 1u << 300 << 12 << 1920 << 1080;
    QTest::newRow("tall") << 2u << 120 << 20 << 300 << 900;
    QTest::newRow("small window") << 3u << 80 << 10 << 97 << 61;
    QTest::newRow("one pixel") << 4u << 20 << 5 << 1 << 1;
    QTest::newRow("a strip") << 5u << 40 << 8 << 1000 << 3;
    QTest::newRow("crowded") << 6u << 600 << 40 << 640 << 480;
}

void TreemapLayoutTest::invariants()
{
    QFETCH(quint32, seed);
    QFETCH(int, folders);
    QFETCH(int, files);
    QFETCH(int, width);
    QFETCH(int, height);
    const HandBuiltTree tree = generated_tree(seed, folders, files);
    const TreemapLayout layout = TreemapLayout::build(tree, 0, width, height);
    const auto& tiles = layout.tiles();
    QVERIFY(!tiles.empty());
    const double scale = double(width) * height / double(tree.size(0));
    constexpr float kEdge = 1e-3f;

    std::map<std::uint32_t, std::vector<std::uint32_t>> children;  // tile -> child tiles
    for (std::uint32_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& t = tiles[i];
        // Nothing under a pixel, remainders included.
        QVERIFY2(t.area() >= 1 - 1e-3, qPrintable(QString("tile %1 area %2").arg(i).arg(t.area())));
        if (i == 0) {
            QCOMPARE(t.x0, 0.f);
            QCOMPARE(t.y0, 0.f);
            QCOMPARE(t.x1, float(width));
            QCOMPARE(t.y1, float(height));
            continue;
        }
        const TreemapTile& p = tiles[t.parent];
        QVERIFY(t.parent < i);  // pre-order
        QVERIFY(t.end <= p.end);
        QVERIFY(t.x0 >= p.x0 - kEdge && t.x1 <= p.x1 + kEdge && t.y0 >= p.y0 - kEdge && t.y1 <= p.y1 + kEdge);
        children[t.parent].push_back(i);
        if (!t.remainder) {
            // True to size within what rounding to pixels can take or give.
            const double expected = double(tree.size(t.entry)) * scale;
            QVERIFY2(std::abs(t.area() - expected) <= std::max(1.0, expected * 1e-4),
                     qPrintable(QString("tile %1: %2 px² for %3").arg(i).arg(t.area()).arg(expected)));
            QCOMPARE(tree.parent(t.entry), tiles[t.parent].entry);
            // A folder drawn as one tile has nothing in it a pixel large.
            if (layout.is_leaf(i) && tree.child_count(t.entry) > 0)
                QVERIFY2(double(tree.size(tree.child(t.entry, 0))) * scale < 1, qPrintable(QString("tile %1").arg(i)));
        }
    }
    for (const auto& [parent, kids] : children) {
        // Laid out in the folder's order, largest first, with no one left
        // out before the last one laid out: a prefix of its children.
        const TreemapSource::Entry folder = tiles[parent].entry;
        std::uint32_t position = 0;
        double covered = 0;
        for (std::uint32_t k : kids) {
            covered += tiles[k].area();
            if (tiles[k].remainder)
                continue;
            QCOMPARE(tiles[k].entry, tree.child(folder, position));
            ++position;
        }
        // What follows the last child drawn is under a pixel each.
        if (position < tree.child_count(folder))
            QVERIFY(double(tree.size(tree.child(folder, position))) * scale < 1);
        // The children and the remainder fill the folder, no more, no less.
        QVERIFY2(std::abs(covered - tiles[parent].area()) <= 1.0 + tiles[parent].area() * 1e-4,
                 qPrintable(QString("folder tile %1: %2 of %3").arg(parent).arg(covered).arg(tiles[parent].area())));
    }
    // Every pixel belongs to exactly one drawn tile: no gap, no overlap.
    std::vector<int> owners(std::size_t(width) * height, 0);
    for (std::uint32_t i = 0; i < tiles.size(); ++i) {
        if (!layout.is_leaf(i))
            continue;
        const TreemapTile& t = tiles[i];
        for (int y = t.py0(); y < t.py1(); ++y)
            for (int x = t.px0(); x < t.px1(); ++x)
                ++owners[std::size_t(y) * width + x];
    }
    for (std::size_t p = 0; p < owners.size(); ++p)
        QVERIFY2(owners[p] == 1, qPrintable(QString("pixel %1,%2 drawn %3 times").arg(p % width).arg(p / width).arg(owners[p])));
}

void TreemapLayoutTest::the_papers_example_is_squarified()
{
    // Bruls, Huizing and van Wijk lay out 6, 6, 4, 3, 2, 2, 1 in a 6 x 4
    // rectangle: the two 6 in a column, 4 and 3 in a row along the top of
    // what is left, then 2, 2 and 1 side by side below them.
    HandBuiltTree tree;
    tree.add_files(0, {6, 6, 4, 3, 2, 2, 1});
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 600, 400);
    const auto& tiles = layout.tiles();
    QCOMPARE(int(tiles.size()), 8);
    const double expected[] = {1.5, 1.5, 49.0 / 36, 49.0 / 27, 25.0 / 18, 25.0 / 18, 25.0 / 9};
    for (int i = 0; i < 7; ++i) {
        QVERIFY2(std::abs(aspect(tiles[i + 1]) - expected[i]) < 1e-3,
                 qPrintable(QString("item %1: %2").arg(i).arg(aspect(tiles[i + 1]))));
        QCOMPARE(tree.size(tiles[i + 1].entry), std::uint64_t(std::vector<int>{6, 6, 4, 3, 2, 2, 1}[i]));
    }
    // Where the rows go: the column at the left, the row along the top of
    // the rest, and the last three from left to right beneath it.
    QCOMPARE(tiles[1].x1, 300.f);
    QCOMPARE(tiles[2].x0, 0.f);
    QCOMPARE(tiles[3].x0, 300.f);
    QCOMPARE(tiles[3].y0, 0.f);
    QVERIFY(std::abs(tiles[4].y1 - 700.f / 3) < 1e-3);
    QVERIFY(tiles[5].x0 == 300.f && tiles[6].x0 == tiles[5].x1 && tiles[7].x0 == tiles[6].x1);
    QCOMPARE(tiles[7].x1, 600.f);
}

void TreemapLayoutTest::a_tile_under_a_pixel_stays_with_its_folder()
{
    HandBuiltTree tree;
    const auto folder = tree.add_folder(0, "d");
    tree.add_files(folder, {500000, 499990});
    const auto tiny = tree.add_files(folder, {4, 3, 3});  // a tenth of a pixel each at 100 x 100
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 100, 100);
    for (const TreemapTile& t : layout.tiles())
        for (auto e : tiny)
            QVERIFY(t.entry != e);
    // 10 bytes in 1,000,000 are a tenth of a pixel: too little even for a
    // remainder, so the two files fill the folder edge to edge.
    QCOMPARE(int(layout.tiles().size()), 4);
    QVERIFY(!layout.tile_of(tiny[0]));

    // Where the small ones add up to more than a pixel, the folder keeps it.
    HandBuiltTree many;
    const auto dir = many.add_folder(0, "d");
    many.add(dir, 900000);
    for (int i = 0; i < 1000; ++i)
        many.add(dir, 50);  // half a pixel each, a twentieth of the area together
    const TreemapLayout crowded = TreemapLayout::build(many, 0, 100, 100);
    QCOMPARE(int(crowded.tiles().size()), 4);  // root, folder, the large file, the folder's remainder
    const TreemapTile& rest = crowded.tiles()[3];
    QVERIFY(rest.remainder);
    QCOMPARE(rest.entry, dir);
    QVERIFY(std::abs(rest.area() - 50000.0 * 10000 / 950000) < 1.0);
}

void TreemapLayoutTest::hit_testing_at_tile_edges()
{
    // Two equal files side by side in 100 x 50: [0, 50) and [50, 100).
    HandBuiltTree tree;
    const auto files = tree.add_files(0, {10, 10});
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 100, 50);
    const auto entry_at = [&layout](int x, int y) -> int {
        const auto t = layout.tile_at(x, y);
        return t ? int(layout.tiles()[*t].entry) : -1;
    };
    QCOMPARE(entry_at(0, 0), int(files[0]));
    QCOMPARE(entry_at(49, 49), int(files[0]));
    QCOMPARE(entry_at(50, 0), int(files[1]));
    QCOMPARE(entry_at(99, 49), int(files[1]));
    QCOMPARE(entry_at(-1, 10), -1);
    QCOMPARE(entry_at(100, 10), -1);
    QCOMPARE(entry_at(10, 50), -1);
    QCOMPARE(entry_at(10, -1), -1);

    // An edge that falls on half a pixel goes to one side only: 1/3 of 100.
    HandBuiltTree thirds;
    const auto t = thirds.add_files(0, {1, 1, 1});
    const TreemapLayout l3 = TreemapLayout::build(thirds, 0, 100, 1);
    QCOMPARE(l3.tile_at(32, 0).value(), *l3.tile_of(t[0]));
    QCOMPARE(l3.tile_at(33, 0).value(), *l3.tile_of(t[1]));
    QCOMPARE(l3.tile_at(66, 0).value(), *l3.tile_of(t[1]));
    QCOMPARE(l3.tile_at(67, 0).value(), *l3.tile_of(t[2]));
}

void TreemapLayoutTest::hit_testing_agrees_with_the_pixels_every_tile_covers()
{
    const HandBuiltTree tree = generated_tree(7, 150, 10);
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 320, 200);
    const auto& tiles = layout.tiles();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // The drawn tile under the pixel, found by looking at every tile.
            std::optional<std::uint32_t> drawn;
            for (std::uint32_t i = 0; i < tiles.size(); ++i)
                if (layout.is_leaf(i) && tiles[i].covers_pixel(x, y))
                    drawn = i;
            QVERIFY(drawn);
            QCOMPARE(layout.tile_at(x, y).value(), *drawn);
        }
    }
}

void TreemapLayoutTest::a_chain_deeper_than_a_stack_is_laid_out()
{
    HandBuiltTree tree;
    TreemapSource::Entry e = 0;
    for (int i = 0; i < 200000; ++i)
        e = tree.add_folder(e, "d");
    tree.add(e, 1000);
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 64, 64);
    QCOMPARE(int(layout.tiles().size()), 200002);
    QCOMPARE(layout.tile_at(10, 10).value(), 200001u);
}

void TreemapLayoutTest::nothing_to_lay_out()
{
    HandBuiltTree empty_folder;
    QVERIFY(TreemapLayout::build(empty_folder, 0, 100, 100).empty());
    HandBuiltTree tree;
    tree.add(0, 10);
    QVERIFY(TreemapLayout::build(tree, 0, 0, 100).empty());
    QVERIFY(TreemapLayout::build(tree, 0, 100, -5).empty());
    QVERIFY(TreemapLayout::build(tree, 0, 100, 100).tile_at(5, 5));
}

// The page makes one index of the whole tree and zooms with it: every
// folder's layout from it is the one made for that folder alone, tile for
// tile; an index made after a removal no longer holds what went.
void TreemapLayoutTest::one_index_of_the_tree_lays_out_any_folder_of_it()
{
    HandBuiltTree tree = generated_tree(7, 150, 15);
    const auto same_tiles = [](const TreemapLayout& a, const TreemapLayout& b) {
        if (a.tiles().size() != b.tiles().size())
            return false;
        for (std::size_t i = 0; i < a.tiles().size(); ++i) {
            const TreemapTile &s = a.tiles()[i], &t = b.tiles()[i];
            if (s.x0 != t.x0 || s.y0 != t.y0 || s.x1 != t.x1 || s.y1 != t.y1 || s.ax != t.ax || s.bx != t.bx ||
                s.ay != t.ay || s.by != t.by || s.entry != t.entry || s.parent != t.parent || s.end != t.end ||
                s.depth != t.depth || s.remainder != t.remainder)
                return false;
        }
        return true;
    };
    const TreemapIndex whole = TreemapIndex::build(tree, 0);
    int folders = 0;
    for (TreemapSource::Entry e = 0; e < tree.entry_count(); ++e) {
        if (tree.child_count(e) == 0)
            continue;
        ++folders;
        const TreemapLayout zoomed = TreemapLayout::build(whole, e, 640, 400);
        QVERIFY2(!zoomed.empty(), qPrintable(QString("folder %1").arg(e)));
        QVERIFY2(same_tiles(zoomed, TreemapLayout::build(tree, e, 640, 400)), qPrintable(QString("folder %1").arg(e)));
    }
    QVERIFY(folders > 100);

    // The largest folder below the root's largest goes.
    TreemapSource::Entry gone = tree.child(0, 0);
    for (std::uint32_t i = 0; i < tree.child_count(0) && tree.child_count(gone) == 0; ++i)
        gone = tree.child(0, i);
    QVERIFY(tree.child_count(gone) > 0);
    const TreemapSource::Entry inside = tree.child(gone, 0);
    tree.remove_many({gone});
    const TreemapIndex after = TreemapIndex::build(tree, 0);
    QCOMPARE(after.node_of(gone), TreemapIndex::kNone);
    QCOMPARE(after.node_of(inside), TreemapIndex::kNone);
    QVERIFY(TreemapLayout::build(after, gone, 640, 400).empty());
    const TreemapLayout now = TreemapLayout::build(after, 0, 640, 400);
    QVERIFY(same_tiles(now, TreemapLayout::build(tree, 0, 640, 400)));
    for (const TreemapTile& t : now.tiles())
        QVERIFY(t.entry != gone && t.entry != inside);
    // The old index still draws the tree as it was: the page drops such a drawing.
    QVERIFY(TreemapLayout::build(whole, 0, 640, 400).tile_of(gone));
}

QTEST_GUILESS_MAIN(TreemapLayoutTest)
#include "TreemapLayoutTest.moc"
