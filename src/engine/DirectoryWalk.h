#pragma once

#include "PlatformServices.h"

#include <functional>
#include <string>
#include <vector>

namespace sorvane {

// The engine's one way of visiting a tree. Each directory comes with its
// entries sorted into three lists, in the file system's listing order:
//  - subdirs: real directories on the same volume, which the walk enters;
//  - files:   regular files;
//  - others:  links, junctions and other reparse points, mounts of other
//             volumes, devices. Never entered, never followed.
// A directory that cannot be listed is skipped silently, the root included.
class DirectoryWalk {
public:
    struct Directory {
        std::string path;
        std::vector<DirEntry> subdirs;
        std::vector<DirEntry> files;
        std::vector<DirEntry> others;

        bool empty() const { return subdirs.empty() && files.empty() && others.empty(); }
    };

    // Returning false from a visitor ends the whole walk at once.
    using Visitor = std::function<bool(Directory&)>;

    // `with_details` asks the listing for sizes, times and attributes.
    DirectoryWalk(PlatformServices& platform, bool with_details);

    // Each directory before its subdirectories; the visitor may erase entries
    // from `subdirs` so that they are not entered.
    void top_down(const std::string& root, const Visitor& visit);
    // Each directory after all of its subdirectories.
    void bottom_up(const std::string& root, const Visitor& visit);

    // One listing, sorted the same way. Fails as the listing fails.
    Result<Directory> list(const std::string& path);

private:
    PlatformServices& platform_;
    bool with_details_;
};

}  // namespace sorvane
