// How the review holds up at a million items: the memory the store takes,
// and the time of each thing the user waits for (opening the list, a sort,
// a filter, ticking all, handing the unticked paths to the clean, and the
// clean's look-up of each removal). A benchmark, not a test: it prints
// figures and asserts nothing.
//
//   sorvane-review-bench [ITEMS]      (default 1000000)
#include "ItemTicks.h"
#include "RemovalGate.h"
#include "ReviewItemModel.h"
#include "ScanItemStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace sorvane;

namespace {

// Reads the VmRSS line of the process status; strtol skips the blanks after the six characters of
// the label and stops at the unit. Gives -1 where there is no such file or line.
long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// Runs f once and prints the wall time, so anything done inside f, printing included, counts
// towards the figure.
template <typename F>
void timed(const char* what, F&& f)
{
    QElapsedTimer clock;
    clock.start();
    f();
    std::printf("%-44s %8.1f ms\n", what, static_cast<double>(clock.nsecsElapsed()) / 1e6);
}

// A plausible spread: 2,000 folders of a few levels, names of 10 to 30
// characters, sizes and times all over the place.
std::shared_ptr<ScanItemStore> fill(std::size_t n)
{
    auto store = std::make_shared<ScanItemStore>();
    // A fixed seed gives the same items on every run, which keeps figures comparable. It must not
    // be zero: the shifts and xors below would then yield zero for ever.
    std::uint64_t x = 88172645463325252ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (std::size_t i = 0; i < n; ++i) {
        // Runs of 500 items share a folder: item 1234 goes to folder 2, and item 1000000 starts
        // again at folder 0.
        const std::uint64_t folder = (i / 500) % 2000;
        std::string path = "C:\\Users\\demo\\AppData\\Local\\Temp\\pkg" + std::to_string(folder % 40) + "\\cache" +
                           std::to_string(folder) + "\\";
        // Every third item ends in .LOG, in capitals, so the "log" filter in main has to ignore
        // case to find it.
        path += "file_" + std::to_string(next() % 100000000) + (i % 3 ? ".tmp" : ".LOG");
        // Braces evaluate left to right, so the size takes its draw before the time; sizes stay
        // below 64 MiB.
        store->add(ScanItem{path, next() % (64u << 20), FileTime{1'500'000'000 + static_cast<std::int64_t>(next() % 200'000'000), 0},
                            false});
    }
    store->finish();
    return store;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before ITEMS is read, because QApplication takes Qt's own options, such as -platform,
    // out of argc and argv.
    QApplication app(argc, argv);
    const std::size_t n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    std::printf("%zu items\n", n);

    const long before = resident_kib();
    std::shared_ptr<ScanItemStore> store;
    timed("store: fill", [&] { store = fill(n); });
    const long after = resident_kib();
    // The readings are in KiB: a growth of 97656 over 1000000 items prints 95.4 MiB and 100 bytes
    // per item.
    std::printf("%-44s %8.1f MiB (%.0f bytes per item)\n", "store: resident growth", (after - before) / 1024.0,
                (after - before) * 1024.0 / static_cast<double>(n));

    ReviewItemModel* model = nullptr;
    timed("model: ticks and rows", [&] { model = new ReviewItemModel(ItemTicks(store), ReviewItemModel::Ticking::free); });
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.resize(900, 600);
    timed("view: set model and show", [&] {
        view.setModel(model);
        view.show();
        QApplication::processEvents();
    });
    // Each sort starts from the order the one before left, with the view attached, so moving these
    // lines can change the figures.
    timed("sort: by size, descending", [&] { model->sort(ReviewItemModel::kSize, Qt::DescendingOrder); });
    timed("sort: by name", [&] { model->sort(ReviewItemModel::kName, Qt::AscendingOrder); });
    timed("sort: by folder", [&] { model->sort(ReviewItemModel::kFolder, Qt::AscendingOrder); });
    timed("sort: by time", [&] { model->sort(ReviewItemModel::kModified, Qt::AscendingOrder); });
    timed("filter: \"log\" (ASCII, without case)", [&] { model->set_filter(QStringLiteral("log")); });
    std::printf("%-44s %8d rows\n", "  rows shown", model->rowCount());
    // Must run while the "log" filter is set: the rows unticked here supply the paths that the
    // clean steps below collect and look up.
    timed("untick the rows shown", [&] { model->set_shown_ticked(false); });
    // The generated paths are pure ASCII, so this text occurs in none of them.
    timed("filter: \"缓存\" (not ASCII)", [&] { model->set_filter(QStringLiteral("缓存")); });
    timed("filter: cleared", [&] { model->set_filter(QString()); });
    std::vector<std::string> kept;
    timed("clean: unticked paths", [&] { kept = model->ticks().unticked_paths(); });
    std::printf("%-44s %8zu paths\n", "  unticked", kept.size());

    RemovalGate* gate = nullptr;
    timed("clean: exclusions handed to the gate", [&] {
        gate = new RemovalGate(platform_services());
        gate->set_exclusions(kept);
    });
    std::size_t excluded = 0;
    timed("clean: look-up of every item's path", [&] {
        for (std::size_t i = 0; i < store->size(); ++i)
            excluded += gate->is_excluded(store->path(i)) ? 1 : 0;
    });
    std::printf("%-44s %8zu\n", "  excluded", excluded);
    // Read before the deletes, so it still includes the model, the gate and the kept paths.
    std::printf("%-44s %8.1f MiB\n", "resident at the end", resident_kib() / 1024.0);
    delete gate;
    // setModel() does not pass ownership to the view, so the model has to be deleted here.
    delete model;
    return 0;
}
