// How the space map holds up: layout and drawing of a million-file tree at
// 1920 x 1080 on one thread, a zoom into a folder of it, and the longest
// time the GUI thread goes without running its event loop while the page
// scans a real folder, draws, zooms, marks the cleanable places and moves a
// folder to the recycle bin. A benchmark, not a test: it prints figures and
// asserts nothing.
//
//   sorvane-spacemap-bench [FILES]                   (default 1000000)
//   sorvane-spacemap-bench --gui WINDOWS_FOLDER SUBFOLDER_TO_REMOVE
//   sorvane-spacemap-bench --removal WINDOWS_FOLDER  (the tree forgetting half a folder)
//   sorvane-spacemap-bench --prepare WINDOWS_FOLDER  (the work done once a real tree)
//   sorvane-spacemap-bench --once drawing|zoom|marked (one drawing, for a profiler; it
//                                                     prints hashes of the layout and image,
//                                                     which a faster drawing must keep)
#include "PlatformServices.h"
#include "SpaceMapDrawing.h"
#include "SpaceMapPage.h"
#include "SpaceMapView.h"
#include "SpaceMapWorker.h"
#include "SpaceTree.h"
#include "SpaceTreeBuilder.h"
#include "SpaceTreeMapSource.h"
#include "TreemapIndex.h"
#include "TreemapLayout.h"
#include "TreemapRenderer.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sorvane;
using Entry = TreemapSource::Entry;

namespace {

// A tree in flat arrays, as the size tree keeps one: folders in a random
// hierarchy, files of sizes spread over six orders of magnitude.
class SyntheticTree : public SpaceMapTree {
public:
    SyntheticTree(std::size_t files, std::size_t folders)
    {
        std::uint64_t state = 42;
        const auto next = [&state] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<std::uint32_t>(state >> 33);
        };
        add(kNoParent, true, 0);
        for (std::size_t f = 1; f < folders; ++f)
            add(static_cast<Entry>(next() % f), true, 0);  // a parent among the folders made before
        for (std::size_t i = 0; i < files; ++i) {
            // Most files in few folders, as on a real disk.
            const Entry folder = static_cast<Entry>((std::uint64_t(next()) * next() >> 32) % folders);
            const int magnitude = static_cast<int>(next() % 6);
            std::uint64_t size = 1024;
            for (int m = 0; m < magnitude; ++m)
                size *= 10;
            add(folder, false, size + next() % size);
        }
        finish();
    }

    std::uint64_t size(Entry e) const override { return size_[e]; }
    std::uint32_t child_count(Entry e) const override { return count_[e]; }
    Entry child(Entry e, std::uint32_t i) const override { return order_[begin_[e] + i]; }
    const Entry* children(Entry e) const override { return order_.data() + begin_[e]; }
    std::size_t entry_count() const override { return parent_.size(); }
    Entry root() const override { return 0; }
    bool has_parent(Entry e) const override { return parent_[e] != kNoParent; }
    Entry parent(Entry e) const override { return parent_[e]; }
    std::string name(Entry e) const override
    {
        static const char* const ext[] = {".mp4", ".jpg", ".mp3", ".zip", ".pdf", ".exe", ".dll", ".dat"};
        return folder_[e] ? "folder" + std::to_string(e) : "file" + std::to_string(e) + ext[e % 8];
    }
    std::string path(Entry e) const override { return e == 0 ? "C:\\" : path(parent_[e]) + "\\" + name(e); }
    Kind kind(Entry e) const override { return folder_[e] ? Kind::Folder : Kind::File; }
    std::uint64_t logical_size(Entry e) const override { return size_[e]; }
    std::uint64_t file_count(Entry) const override { return 0; }
    bool partial(Entry) const override { return false; }
    FileTime modified(Entry) const override { return {}; }
    bool removed(Entry) const override { return false; }
    void remove_many(const std::vector<Entry>&) override {}

    // A folder holding about `share` of the bytes, found by going down the
    // largest folders.
    Entry folder_with_share(double share) const
    {
        Entry e = 0;
        for (;;) {
            Entry next = e;
            for (std::uint32_t i = 0; i < count_[e]; ++i) {
                const Entry c = child(e, i);
                if (folder_[c] && count_[c] > 0) {
                    next = c;
                    break;
                }
            }
            if (next == e || double(size_[next]) < share * double(size_[0]))
                return e;
            e = next;
        }
    }

    // The folder with the most bytes one level below the root's largest.
    Entry large_folder() const
    {
        Entry e = 0;
        for (int depth = 0; depth < 2; ++depth) {
            for (std::uint32_t i = 0; i < count_[e]; ++i) {
                if (folder_[child(e, i)] && count_[child(e, i)] > 0) {
                    e = child(e, i);
                    break;
                }
            }
        }
        return e;
    }

private:
    static constexpr Entry kNoParent = 0xffffffffu;

    void add(Entry parent, bool folder, std::uint64_t size)
    {
        parent_.push_back(parent);
        folder_.push_back(folder);
        size_.push_back(size);
    }
    void finish()
    {
        const std::size_t n = parent_.size();
        // Sizes summed up: every parent was made before its children.
        for (std::size_t i = n; i-- > 1;)
            size_[parent_[i]] += size_[i];
        count_.assign(n, 0);
        for (std::size_t i = 1; i < n; ++i)
            ++count_[parent_[i]];
        begin_.assign(n, 0);
        for (std::size_t i = 1; i < n; ++i)
            begin_[i] = begin_[i - 1] + count_[i - 1];
        order_.assign(n, 0);
        std::vector<std::uint32_t> fill(begin_);
        for (std::size_t i = 1; i < n; ++i)
            order_[fill[parent_[i]]++] = static_cast<Entry>(i);
        for (std::size_t i = 0; i < n; ++i)
            std::sort(order_.begin() + begin_[i], order_.begin() + begin_[i] + count_[i],
                      [this](Entry a, Entry b) { return size_[a] > size_[b]; });
    }

    std::vector<Entry> parent_;
    std::vector<bool> folder_;
    std::vector<std::uint64_t> size_;
    std::vector<std::uint32_t> count_;
    std::vector<std::uint32_t> begin_;
    std::vector<Entry> order_;
};

// The median of the runs, and the fastest: on a machine others load, the
// fastest is what the work itself takes, the median what it took then.
struct Timing {
    double median = 0, fastest = 0;
};

Timing ms_of(const std::function<void()>& f, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        f();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front()};
}

void print(const char* what, Timing t, const std::string& after = {})
{
    std::printf("%-50s %6.1f ms (fastest %5.1f)%s\n", what, t.median, t.fastest, after.c_str());
}

void print(const char* what, double ms, const std::string& after = {})
{
    std::printf("%-50s %6.1f ms%s\n", what, ms, after.c_str());
}

std::string share_of(const SyntheticTree& tree, Entry folder)
{
    return std::to_string(static_cast<int>(100.0 * double(tree.size(folder)) / double(tree.size(0)) + 0.5)) + "%";
}

int drawing_figures(std::size_t files)
{
    QElapsedTimer clock;
    clock.start();
    const SyntheticTree tree(files, files / 20);
    std::printf("%zu files in %zu folders, built in %.0f ms\n", files, files / 20, clock.nsecsElapsed() / 1e6);
    // Once a tree (and again after a removal), on the map's worker.
    clock.restart();
    auto groups = std::make_shared<const std::vector<std::uint8_t>>(SpaceMapDrawing::groups_of(tree));
    print("once a tree: file types of every entry", clock.nsecsElapsed() / 1e6);
    clock.restart();
    auto figures = std::make_shared<const SpaceMapFigures>(SpaceMapFigures::count(tree, *groups, nullptr));
    print("once a tree: legend sums of every folder", clock.nsecsElapsed() / 1e6);
    clock.restart();
    auto index = std::make_shared<const TreemapIndex>(TreemapIndex::build(tree, tree.root()));
    char memory[40];
    std::snprintf(memory, sizeof memory, "  (%.1f MB)", index->memory_bytes() / 1e6);
    print("once a tree: the layout's index of every entry", clock.nsecsElapsed() / 1e6, memory);

    constexpr int kRuns = 15;
    TreemapLayout layout;
    const Timing lay = ms_of([&] { layout = TreemapLayout::build(*index, 0, 1920, 1080); }, kRuns);
    print("layout at 1920x1080", lay, "  (" + std::to_string(layout.tiles().size()) + " tiles)");
    TreemapRenderer::Look look;
    look.groups = groups.get();
    print("cushion shading, frames", ms_of([&] { TreemapRenderer::render(layout, look); }, kRuns));
    look.name = [&tree](Entry e) { return QString::fromStdString(tree.name(e)); };
    print("cushion shading, frames and names", ms_of([&] { TreemapRenderer::render(layout, look); }, kRuns));

    SpaceMapDrawing::Request request;
    request.size = QSize(1920, 1080);
    request.index = index;
    request.groups = groups;
    request.figures = figures;
    print("one drawing: layout, image, names, legend", ms_of([&] { SpaceMapDrawing::draw(tree, request); }, kRuns),
          "  (goal: at most 100)");
    for (const Entry folder : {tree.large_folder(), tree.folder_with_share(0.1)}) {
        request.root = folder;
        const Timing zoom = ms_of([&] { SpaceMapDrawing::draw(tree, request); }, kRuns);
        const std::string what = "zoom into a folder of " + share_of(tree, folder) + " of the bytes";
        print(what.c_str(), zoom,
              "  (goal: at most 50; " +
                  std::to_string(TreemapLayout::build(*index, folder, 1920, 1080).tiles().size()) + " tiles)");
    }
    return 0;
}

// One drawing of the whole tree, or one zoom into its largest folder, and
// nothing else timed: what a profiler (callgrind, perf) is pointed at.
int one_drawing(const std::string& what)
{
    const SyntheticTree tree(1000000, 50000);
    auto groups = std::make_shared<const std::vector<std::uint8_t>>(SpaceMapDrawing::groups_of(tree));
    SpaceMapDrawing::Request request;
    request.size = QSize(1920, 1080);
    request.index = std::make_shared<const TreemapIndex>(TreemapIndex::build(tree, tree.root()));
    request.groups = groups;
    request.figures = std::make_shared<const SpaceMapFigures>(SpaceMapFigures::count(tree, *groups, nullptr));
    if (what == "zoom") {
        request.root = tree.large_folder();
    } else if (what == "marked") {
        // Every third entry marked cleanable, hatched: the tint's path too.
        auto marks = std::make_shared<std::vector<std::uint8_t>>(tree.entry_count(), 0);
        for (std::size_t e = 0; e < marks->size(); e += 3)
            (*marks)[e] = 1;
        request.cleanable = marks;
        request.tint_cleanable = true;
    } else if (what != "drawing") {
        return std::fprintf(stderr, "--once takes drawing, zoom or marked\n"), 2;
    }
    const SpaceMapFrame frame = SpaceMapDrawing::draw(tree, request);
    // FNV-1a over every tile's edges, cushion, entry and place, and over the pixels.
    std::uint64_t tiles_hash = 14695981039346656037ull, image_hash = tiles_hash;
    const auto mix = [](std::uint64_t& h, const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    for (const TreemapTile& t : frame.layout.tiles()) {
        const float f[] = {t.x0, t.y0, t.x1, t.y1, t.ax, t.bx, t.ay, t.by};
        const std::uint32_t u[] = {t.entry, t.parent, t.end, t.depth, t.remainder};
        mix(tiles_hash, f, sizeof f);
        mix(tiles_hash, u, sizeof u);
    }
    for (int y = 0; y < frame.image.height(); ++y)
        mix(image_hash, frame.image.constScanLine(y), std::size_t(frame.image.width()) * 4);
    std::printf("%zu tiles, layout %016llx, image %016llx\n", frame.layout.tiles().size(),
                static_cast<unsigned long long>(tiles_hash), static_cast<unsigned long long>(image_hash));
    return 0;
}

// The GUI thread's longest stretch without its event loop, seen by a timer
// that asks to run every 5 ms.
class GapProbe {
public:
    GapProbe()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = clock_.nsecsElapsed() / 1e6;
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop()
    {
        timer_.stop();
        return longest_;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
};

bool run_until(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The page over the million-file tree: shown, resized, zoomed.
void gui_gaps_at_a_million()
{
    auto tree = std::make_shared<SyntheticTree>(1000000, 50000);
    SpaceMapPage page({"C:\\"});
    page.resize(1920, 1080);
    page.show();
    GapProbe probe;
    probe.start();
    page.show_tree(tree);
    run_until([&] { return page.frame() != nullptr; }, 60000);
    for (int w : {1700, 1920, 1500, 1920}) {
        page.resize(w, 1080);
        run_until([] { return false; }, 30);
    }
    run_until([&] { return page.frame()->layout.width() == page.view()->width(); }, 10000);
    const Entry big = tree->large_folder();
    page.zoom_to(big);
    run_until([&] { return page.frame()->root == big; }, 10000);
    page.zoom_out();
    page.zoom_out();
    run_until([&] { return page.frame()->root == 0; }, 10000);
    std::printf("GUI thread, longest gap: %-28s %8.1f ms   (goal: at most 50)\n", "1,000,000 files: show, resize, zoom",
                probe.stop());
}

int gui_gaps(const std::string& folder, const std::string& to_remove)
{
    gui_gaps_at_a_million();
    SpaceMapPage page({folder.substr(0, 3)});
    page.resize(1600, 1000);
    page.show();
    GapProbe probe;
    const auto report = [](const char* what, double gap) {
        std::printf("GUI thread, longest gap: %-28s %8.1f ms   (goal: at most 50)\n", what, gap);
    };
    QElapsedTimer clock;

    probe.start();
    clock.start();
    page.start_scan(folder);
    if (!run_until([&] { return page.tree() && page.frame() && !page.busy(); }, 600000))
        return std::fprintf(stderr, "the scan did not end in a map\n"), 1;
    report("scan and first drawing", probe.stop());
    std::printf("  scan and first drawing took %.0f ms, %zu entries\n", clock.nsecsElapsed() / 1e6,
                page.tree()->entry_count());

    probe.start();
    for (int w : {1200, 1500, 900, 1600}) {
        page.resize(w, 1000);
        run_until([] { return false; }, 30);
    }
    run_until([&] { return page.frame()->layout.width() == page.view()->width(); }, 10000);
    report("resizes and layouts", probe.stop());

    const SpaceMapTree& tree = *page.tree();
    Entry big = tree.child(tree.root(), 0);
    probe.start();
    page.zoom_to(big);
    run_until([&] { return page.frame()->root == big; }, 10000);
    page.zoom_out();
    run_until([&] { return page.frame()->root == tree.root(); }, 10000);
    report("zoom in and out", probe.stop());

    probe.start();
    page.mark_box()->setChecked(true);
    run_until([&] { return page.frame()->cleanable_counted; }, 60000);
    report("marking the cleanable places", probe.stop());

    std::optional<Entry> target;
    for (Entry e = 0; e < tree.entry_count() && !target; ++e)
        if (tree.path(e) == to_remove)
            target = e;
    if (!target)
        return std::fprintf(stderr, "%s is not in the tree\n", to_remove.c_str()), 1;
    const std::uint64_t files = tree.file_count(*target);
    page.select(*target);
    // The confirmation, answered Yes as soon as it shows.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start();
    page.remove_selected();
    answer.stop();
    probe.start();
    clock.restart();
    run_until([&] { return !page.busy() && tree.removed(*target); }, 600000);
    run_until([&] { return page.frame()->total_bytes == tree.size(tree.root()); }, 10000);
    report("removal and redrawing", probe.stop());
    std::printf("  moved %llu files to the bin in %.0f ms, %.1f MB freed\n", static_cast<unsigned long long>(files),
                clock.nsecsElapsed() / 1e6, page.freed_bytes() / 1048576.0);
    return 0;
}

// What the page works out once for a tree the scan built, before its first
// drawing (and again after a removal): the layout's index, every entry's
// file type, the legend's sums.
int preparation_figures(const std::string& folder)
{
    SpaceTreeBuilder builder(platform_services());
    auto built = builder.build(folder);
    if (!built)
        return std::fprintf(stderr, "%s: no tree\n", folder.c_str()), 1;
    const SpaceTreeMapSource tree(std::move(*built));
    std::printf("the tree of %s: %zu entries\n", folder.c_str(), tree.entry_count());
    QElapsedTimer clock;
    clock.start();
    const TreemapIndex index = TreemapIndex::build(tree, tree.root());
    std::printf("layout's index of every entry                  %8.1f ms  (%.1f MB)\n", clock.nsecsElapsed() / 1e6,
                index.memory_bytes() / 1e6);
    clock.restart();
    const std::vector<std::uint8_t> groups = SpaceMapDrawing::groups_of(tree);
    std::printf("file types of every entry                      %8.1f ms\n", clock.nsecsElapsed() / 1e6);
    clock.restart();
    const SpaceMapFigures figures = SpaceMapFigures::count(tree, groups, nullptr);
    std::printf("legend sums of every folder                    %8.1f ms\n", clock.nsecsElapsed() / 1e6);
    return figures.of(tree.root()) ? 0 : 1;
}

// The size tree told that every other file of its fullest folder went, as
// the map tells it after a move: one entry at a time, and all at once.
int removal_figures(const std::string& folder)
{
    SpaceTreeBuilder builder(platform_services());
    auto one_by_one = builder.build(folder);
    auto at_once = builder.build(folder);
    if (!one_by_one || !at_once)
        return std::fprintf(stderr, "%s: no tree\n", folder.c_str()), 1;
    SpaceTree::Index fullest = SpaceTree::root();
    for (SpaceTree::Index i = 0; i < at_once->count(); ++i) {
        if (at_once->children(i).size() > at_once->children(fullest).size())
            fullest = i;
    }
    std::vector<SpaceTree::Index> gone;
    for (const SpaceTree::Index c : at_once->children(fullest)) {
        if (at_once->kind(c) == SpaceTree::Kind::File && c % 2 == 0)
            gone.push_back(c);
    }
    QElapsedTimer clock;
    clock.start();
    for (const SpaceTree::Index e : gone)
        one_by_one->remove(e);
    const double singly = clock.nsecsElapsed() / 1e6;
    clock.restart();
    at_once->remove_many(gone);
    const double together = clock.nsecsElapsed() / 1e6;
    std::printf("%zu of the %zu entries of %s taken out of the tree: one by one %.1f ms, at once %.1f ms\n",
                gone.size(), one_by_one->children(fullest).size() + gone.size(), at_once->path(fullest).c_str(),
                singly, together);
    return at_once->allocated(SpaceTree::root()) == one_by_one->allocated(SpaceTree::root()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--gui")
        return gui_gaps(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--prepare")
        return preparation_figures(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--removal")
        return removal_figures(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--once")
        return one_drawing(argv[2]);
    const std::size_t files = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    return drawing_figures(files);
}
