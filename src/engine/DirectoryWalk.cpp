/*
 * Walks a directory tree, handing each listed folder to a visitor before or after its subfolders.
 * Both orders keep their own stack instead of recursing, so a deep tree costs heap memory and not
 * call stack. list() does the reading and sorts the entries by type. With one reading thread the
 * walk calls it directly; with more, WalkReadAhead runs it on workers and the walk takes the
 * results by ticket. Visiting, skipping and the stack stay on the caller's thread, and the cancel
 * flag is checked between steps.
 */
#include "DirectoryWalk.h"

#include "WalkReadAhead.h"
#include "WindowsPath.h"

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

namespace sorvane {

// A count of 0 becomes 1, so that reading_threads_ - 1, the number of workers, cannot wrap around.
DirectoryWalk::DirectoryWalk(PlatformServices& platform, bool with_details, std::size_t reading_threads)
    : platform_(platform), with_details_(with_details), reading_threads_(std::max<std::size_t>(reading_threads, 1))
{
}

std::size_t DirectoryWalk::hardware_threads()
{
    // Past a handful of readers a walk waits on the file system, not on the
    // processors, and each reader adds its read-ahead to the memory held.
    constexpr unsigned kMostThreads = 8;
    // hardware_concurrency() may return 0 when the count is unknown, which the clamp lifts to 1;
    // 16 threads give 8.
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

// May run on several threads at once in the parallel walks: it reads only platform_ and
// with_details_ and builds its result in locals, so anything added here must not write to members.
Result<DirectoryWalk::Directory> DirectoryWalk::list(const std::string& path)
{
    auto entries = platform_.list_directory(path, with_details_);
    if (!entries)
        return entries.error();
    Directory dir;
    dir.path = path;
    // Counting first lets both large lists be allocated once: 10 entries with 3 directories
    // reserve 3 and 7. Links and devices are counted among the 7, so files may get slightly more
    // room than it fills.
    std::size_t subdirs = 0;
    for (const DirEntry& e : *entries)
        subdirs += e.type == EntryType::Directory;
    dir.subdirs.reserve(subdirs);
    dir.files.reserve(entries->size() - subdirs);
    for (DirEntry& e : *entries) {
        switch (e.type) {
        case EntryType::Directory: dir.subdirs.push_back(std::move(e)); break;
        case EntryType::File: dir.files.push_back(std::move(e)); break;
        default: dir.others.push_back(std::move(e)); break;
        }
    }
    return dir;
}

// The flag is checked here because a cancel can itself make a listing fail, and that folder is not
// to be reported as unreadable.
void DirectoryWalk::skipped(const std::string& path, const SysError& error) const
{
    if (unreadable_ && !canceled())
        unreadable_(path, error);
}

void DirectoryWalk::top_down(const std::string& root, const Visitor& visit)
{
    if (reading_threads_ > 1)
        top_down_parallel(root, visit);
    else
        top_down_serial(root, visit);
}

void DirectoryWalk::bottom_up(const std::string& root, const Visitor& visit, const Enter& enter)
{
    if (reading_threads_ > 1)
        bottom_up_parallel(root, visit, enter);
    else
        bottom_up_serial(root, visit, enter);
}

void DirectoryWalk::top_down_serial(const std::string& root, const Visitor& visit)
{
    // Pending directories, deepest last; children are pushed in reverse so
    // that they are visited in listing order.
    std::vector<std::string> pending{root};
    while (!pending.empty()) {
        if (canceled())
            return;
        // The path is moved out before the pop destroys its slot, and before the later pushes,
        // which may reallocate the vector.
        const std::string path = std::move(pending.back());
        pending.pop_back();
        auto dir = list(path);
        if (!dir) {
            skipped(path, dir.error());
            continue;
        }
        // Checked again because the flag may have been raised while the listing ran.
        if (canceled() || !visit(*dir))
            return;
        // Runs after the visitor, so subfolders it erased are not pushed. With subfolders a and b,
        // b is pushed first and a last; a is popped next, and its whole subtree is done before b.
        for (auto it = dir->subdirs.rbegin(); it != dir->subdirs.rend(); ++it)
            pending.push_back(WindowsPath::join(path, it->name));
    }
}

void DirectoryWalk::bottom_up_serial(const std::string& root, const Visitor& visit, const Enter& enter)
{
    // A folder whose subfolders are still being walked; the stack holds the chain from the root
    // down to the current folder.
    struct Frame {
        Directory dir;
        std::size_t next_child = 0;
    };
    std::vector<Frame> stack;
    if (canceled())
        return;
    auto first = list(root);
    if (!first) {
        skipped(root, first.error());
        return;
    }
    stack.push_back({std::move(*first), 0});
    while (!stack.empty()) {
        if (canceled())
            return;
        Frame& top = stack.back();
        if (top.next_child < top.dir.subdirs.size()) {
            // The index advances before the subfolder is tried, so one that is refused or cannot
            // be listed is passed over and not tried again.
            const DirEntry& sub = top.dir.subdirs[top.next_child++];
            if (enter && !enter(top.dir, sub))
                continue;
            const std::string child = WindowsPath::join(top.dir.path, sub.name);
            auto listed = list(child);
            // This push may move the frames, leaving top and sub dangling; the loop therefore
            // starts again and fetches top anew.
            if (listed)
                stack.push_back({std::move(*listed), 0});
            else
                skipped(child, listed.error());
            continue;
        }
        // Reached once no subfolder is left. The listing is moved out first, because popping the
        // frame destroys it.
        Directory done = std::move(top.dir);
        stack.pop_back();
        if (!visit(done))
            return;
    }
}

// The parallel walks make the same moves as the serial ones above; they only
// announce each directory to the read-ahead the moment the serial walk would
// know it will list it, and take the listing where the serial walk lists.

void DirectoryWalk::top_down_parallel(const std::string& root, const Visitor& visit)
{
    // The caller's thread counts as a reader: 4 reading threads make 3 workers, with a limit of 4
    // * 16384 = 65536 entries.
    WalkReadAhead ahead([this](const std::string& path) { return list(path); }, reading_threads_ - 1,
                        kReadAheadPerThread * reading_threads_, cancel_);
    std::vector<WalkReadAhead::Ticket> pending = ahead.announce({root});
    while (!pending.empty()) {
        if (canceled())
            return;
        // The ticket is held in a local because its path is still needed if the listing fails.
        const WalkReadAhead::Ticket next = std::move(pending.back());
        pending.pop_back();
        auto dir = ahead.take(next);
        if (!dir) {
            skipped(next->path, dir.error());
            continue;
        }
        if (canceled() || !visit(*dir))
            return;
        std::vector<std::string> children;
        children.reserve(dir->subdirs.size());
        for (const DirEntry& sub : dir->subdirs)
            children.push_back(WindowsPath::join(dir->path, sub.name));
        // Announced in listing order but stacked in reverse, so that the last ticket, the one
        // popped next, is the first one announced.
        auto tickets = ahead.announce(std::move(children));
        pending.insert(pending.end(), std::make_move_iterator(tickets.rbegin()), std::make_move_iterator(tickets.rend()));
    }
}

void DirectoryWalk::bottom_up_parallel(const std::string& root, const Visitor& visit, const Enter& enter)
{
    struct Frame {
        Directory dir;
        std::vector<WalkReadAhead::Ticket> children;  // one per subdir entered, in order
        std::size_t next_child = 0;
    };
    WalkReadAhead ahead([this](const std::string& path) { return list(path); }, reading_threads_ - 1,
                        kReadAheadPerThread * reading_threads_, cancel_);
    // Every subfolder of a listed folder that the walk enters will be
    // entered: announce them all, in the order they are entered.
    const auto frame_of = [&ahead, &enter](Directory dir) {
        std::vector<std::string> children;
        children.reserve(dir.subdirs.size());
        for (const DirEntry& sub : dir.subdirs) {
            // enter is asked about all subfolders as soon as their parent is listed, whereas the
            // serial walk asks just before listing each one. Its answer should therefore not
            // depend on what the visitor has done to earlier siblings.
            if (!enter || enter(dir, sub))
                children.push_back(WindowsPath::join(dir.path, sub.name));
        }
        // The child paths are already built as separate strings, so moving dir into the frame
        // leaves them intact.
        Frame frame{std::move(dir), ahead.announce(std::move(children)), 0};
        return frame;
    };
    std::vector<Frame> stack;
    if (canceled())
        return;
    auto first = ahead.take(ahead.announce({root}).front());
    if (!first) {
        skipped(root, first.error());
        return;
    }
    stack.push_back(frame_of(std::move(*first)));
    while (!stack.empty()) {
        if (canceled())
            return;
        Frame& top = stack.back();
        if (top.next_child < top.children.size()) {
            const WalkReadAhead::Ticket child = std::move(top.children[top.next_child++]);
            auto listed = ahead.take(child);
            // The push may reallocate the stack, so top is not used after it; child is a local and
            // stays valid for the error branch.
            if (listed)
                stack.push_back(frame_of(std::move(*listed)));
            else
                skipped(child->path, listed.error());
            continue;
        }
        Directory done = std::move(top.dir);
        stack.pop_back();
        if (!visit(done))
            return;
    }
}

}  // namespace sorvane
