#pragma once

#include "PlatformServices.h"
#include "SpaceTree.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace sorvane {

class DirectoryWalk;
class VolumeListing;

// Builds the SpaceTree of a folder or a drive: from the drive's own table of
// files where the system allows it and the caller wants it, else by the
// parallel walk. Either way nothing is followed or entered that the walk
// would not enter, and every size comes from the listing itself (no query
// per file). Progress is told on the caller's thread; a raised cancel flag
// ends the build with no tree.
class SpaceTreeBuilder {
public:
    enum class Method {
        Auto,   // the drive's table where there is one, else the walk
        Walk,
        Table,  // the drive's table, or no tree
    };

    struct Progress {
        std::uint64_t entries = 0;  // listed so far
        std::uint64_t bytes = 0;    // on disk, so far (hard links not yet counted once)
        std::string folder;         // the folder being read, Windows form
    };
    using ProgressSink = std::function<void(const Progress&)>;

    explicit SpaceTreeBuilder(PlatformServices& platform);

    void set_method(Method method) { method_ = method; }
    void set_cancel_flag(const std::atomic<bool>* flag) { cancel_ = flag; }
    // Called every few thousand entries, and once at the end of the listing.
    void set_progress_sink(ProgressSink sink) { progress_ = std::move(sink); }

    // The tree of `root`: a drive root ("C:\") or a folder (or file) below
    // it, absolute and normalised, never itself a link (a caller resolves
    // it first, see PlatformServices::resolve_location). An error when
    // nothing is there, when it is a link, when the build was cancelled or,
    // with Method::Table, when the drive has no table that can be read.
    Result<SpaceTree> build(const std::string& root);

    // How the last build listed: Method::Table or Method::Walk (and then, when
    // the table was asked about, why not: walk_reason()).
    Method used() const { return used_; }
    const std::string& walk_reason() const { return walk_reason_; }

    // Entries past this cannot be numbered: the build stops with an error.
    static constexpr std::uint64_t kMaxEntries = SpaceTree::kNone - 1;

private:
    Result<SpaceTree> build_by_walk(const std::string& root, const FileInfo& top);
    Result<SpaceTree> build_from_table(const std::string& root, const VolumeListing& table);
    bool canceled() const { return cancel_ && cancel_->load(); }
    void tell(const Progress& progress) const;

    PlatformServices& platform_;
    Method method_ = Method::Auto;
    const std::atomic<bool>* cancel_ = nullptr;
    ProgressSink progress_;
    Method used_ = Method::Walk;
    std::string walk_reason_;
};

}  // namespace sorvane
