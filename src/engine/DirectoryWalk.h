#pragma once

#include "PlatformServices.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sorvane {

// The engine's one way of visiting a tree. Each directory comes with its
// entries sorted into three lists, in the file system's listing order:
//  - subdirs: real directories on the same volume, which the walk enters;
//  - files:   regular files;
//  - others:  links, junctions and other reparse points, mount points (of
//             any file system, the walk's own included), devices. Never
//             entered, never followed.
// A directory that cannot be listed is skipped silently, the root included.
//
// A walk may read with several threads (for measuring; removals keep to one):
// directories are then listed ahead on worker threads, but the visitor is
// still called on the caller's thread, with the same directories in the same
// order as with one thread, and a directory is listed only once the visitor
// of its parent has kept it.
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
    // Whether a bottom-up walk goes into a subfolder of a listed folder. A
    // subfolder it does not enter is never listed, yet stays among its
    // parent's subdirs.
    using Enter = std::function<bool(const Directory& parent, const DirEntry& subdir)>;

    // `with_details` asks the listing for sizes, times and attributes.
    // `reading_threads` above 1 lists on that many threads: the caller's and
    // reading_threads - 1 workers.
    DirectoryWalk(PlatformServices& platform, bool with_details, std::size_t reading_threads = 1);

    // The machine's hardware threads (at least 1, at most 8): the thread
    // count for walks that only read.
    static std::size_t hardware_threads();

    // A raised flag ends the walk: no directory is listed or visited after
    // it is seen, and each worker stops once its current listing is done.
    void set_cancel_flag(const std::atomic<bool>* flag) { cancel_ = flag; }
    // Told of each directory the walk skips because it cannot be listed (the
    // root included), on the caller's thread, where the visitor would have
    // been called; never for a listing a cancel cut off.
    using Unreadable = std::function<void(const std::string& path, const SysError& error)>;
    void set_unreadable_sink(Unreadable sink) { unreadable_ = std::move(sink); }

    // Each directory before its subdirectories; the visitor may erase entries
    // from `subdirs` so that they are not entered.
    void top_down(const std::string& root, const Visitor& visit);
    // Each directory after all of its subdirectories (those that `enter`
    // lets the walk into, when it is given).
    void bottom_up(const std::string& root, const Visitor& visit, const Enter& enter = {});

    // One listing, sorted the same way. Fails as the listing fails.
    Result<Directory> list(const std::string& path);

    // Entries of finished listings the read-ahead may hold per worker thread.
    static constexpr std::size_t kReadAheadPerThread = 16384;

private:
    bool canceled() const { return cancel_ && cancel_->load(); }
    void skipped(const std::string& path, const SysError& error) const;
    void top_down_serial(const std::string& root, const Visitor& visit);
    void bottom_up_serial(const std::string& root, const Visitor& visit, const Enter& enter);
    void top_down_parallel(const std::string& root, const Visitor& visit);
    void bottom_up_parallel(const std::string& root, const Visitor& visit, const Enter& enter);

    PlatformServices& platform_;
    bool with_details_;
    std::size_t reading_threads_;
    const std::atomic<bool>* cancel_ = nullptr;
    Unreadable unreadable_;
};

}  // namespace sorvane
