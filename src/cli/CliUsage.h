#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace sorvane {

class PlatformServices;

// sorvane-cli usage [--json] [--depth N] [--top N] [--method auto|walk|mft] PATH:
// where the room below a folder or a drive went, as a tree of the largest
// entries (by the room they take on disk), each with its share of its
// folder and what it holds. The rest of a folder's entries, past the
// largest `top`, are folded into one. Exit status: 0 done; 1 the tree could
// not be built (--method mft and the drive has no readable table, say);
// 2 PATH is not a full Windows path, names nothing or is a link, or another
// argument is wrong (nothing was read).
struct UsageOptions {
    std::string path;
    std::size_t depth = 1;
    std::size_t top = 20;
    std::string method = "auto";
    bool json = false;
    // For benchmarks (--stats, not in --help): one line on the error stream
    // with the tree's entries, its memory and the time the build took.
    bool stats = false;
};

int run_usage(PlatformServices& platform, std::ostream& out, std::ostream& err, const UsageOptions& options);

}  // namespace sorvane
