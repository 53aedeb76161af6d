// How long a clean takes to resolve the paths a review kept, before its
// first removal: N existing files spread over F folders below FOLDER, which
// becomes drive C. Prints the processor time of the former work (indexing
// the texts alone), of resolving and indexing, and of one look-up per path;
// the wall time too, which on a loaded machine says more about the load. A
// benchmark, not a test: it prints figures and asserts nothing.
//
//   sorvane-exclusion-bench FOLDER [N [F]]      (default 333334 in 2000 folders)
#include "FoldedPathSet.h"
#include "PlatformServices.h"
#include "RemovalGate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

double cpu_seconds(std::clock_t since)
{
    return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC;
}

// The paths, each made an empty file when it is not there yet.
std::vector<std::string> make_files(const std::string& folder, std::size_t n, std::size_t folders)
{
    std::vector<std::string> paths;
    paths.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t f = i % folders;
        const std::string relative = "Users/demo/AppData/Local/Temp/pkg" + std::to_string(f % 40) + "/cache" +
                                     std::to_string(f) + "/file_" + std::to_string(i) + ".tmp";
        const std::filesystem::path file = std::filesystem::path(folder) / relative;
        if (!std::filesystem::exists(file)) {
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file).flush();
        }
        std::string windows = "C:\\" + relative;
        for (char& c : windows)
            c = c == '/' ? '\\' : c;
        paths.push_back(std::move(windows));
    }
    return paths;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sorvane-exclusion-bench FOLDER [N [F]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t n = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 333334;
    const std::size_t folders = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 2000;
    setenv("SORVANE_DRIVES", ("C=" + folder).c_str(), 1);
    const std::vector<std::string> paths = make_files(folder, n, folders);
    const auto platform = make_native_platform();
    for (int round = 1; round <= 3; ++round) {
        std::clock_t cpu = std::clock();
        {
            FoldedPathSet texts_only;
            texts_only.assign(paths);
        }
        std::printf("round %d: %zu paths in %zu folders\n", round, paths.size(), folders);
        std::printf("  indexing the texts alone        cpu %6.3f s\n", cpu_seconds(cpu));
        RemovalGate gate(*platform);
        cpu = std::clock();
        const auto wall = std::chrono::steady_clock::now();
        const std::size_t nothing = gate.set_exclusions(paths).size();
        std::printf("  resolving and indexing          cpu %6.3f s, wall %6.3f s, %zu name nothing\n", cpu_seconds(cpu),
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(), nothing);
        cpu = std::clock();
        std::size_t kept = 0;
        for (const std::string& p : paths)
            kept += gate.is_excluded(p) ? 1 : 0;
        std::printf("  one look-up per path            cpu %6.3f s, %zu kept\n", cpu_seconds(cpu), kept);
    }
    return 0;
}
