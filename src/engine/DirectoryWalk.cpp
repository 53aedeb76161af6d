#include "DirectoryWalk.h"

#include "WindowsPath.h"

#include <utility>

namespace sorvane {

DirectoryWalk::DirectoryWalk(PlatformServices& platform, bool with_details)
    : platform_(platform), with_details_(with_details)
{
}

Result<DirectoryWalk::Directory> DirectoryWalk::list(const std::string& path)
{
    auto entries = platform_.list_directory(path, with_details_);
    if (!entries)
        return entries.error();
    Directory dir;
    dir.path = path;
    for (DirEntry& e : *entries) {
        switch (e.type) {
        case EntryType::Directory: dir.subdirs.push_back(std::move(e)); break;
        case EntryType::File: dir.files.push_back(std::move(e)); break;
        default: dir.others.push_back(std::move(e)); break;
        }
    }
    return dir;
}

void DirectoryWalk::top_down(const std::string& root, const Visitor& visit)
{
    // Pending directories, deepest last; children are pushed in reverse so
    // that they are visited in listing order.
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        auto dir = list(path);
        if (!dir)
            continue;
        if (!visit(*dir))
            return;
        for (auto it = dir->subdirs.rbegin(); it != dir->subdirs.rend(); ++it)
            pending.push_back(WindowsPath::join(path, it->name));
    }
}

void DirectoryWalk::bottom_up(const std::string& root, const Visitor& visit)
{
    struct Frame {
        Directory dir;
        std::size_t next_child = 0;
    };
    std::vector<Frame> stack;
    auto first = list(root);
    if (!first)
        return;
    stack.push_back({std::move(*first), 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next_child < top.dir.subdirs.size()) {
            const std::string child = WindowsPath::join(top.dir.path, top.dir.subdirs[top.next_child++].name);
            auto listed = list(child);
            if (listed)
                stack.push_back({std::move(*listed), 0});
            continue;
        }
        Directory done = std::move(top.dir);
        stack.pop_back();
        if (!visit(done))
            return;
    }
}

}  // namespace sorvane
