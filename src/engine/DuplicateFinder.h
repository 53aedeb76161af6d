#pragma once

#include "DuplicateGroup.h"
#include "PlatformServices.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sorvane {

class CompactFileList;  // CompactFileList.h

// Finds the groups of files with identical contents below some folders, in
// stages that each read less than the next: sizes from the listing; then a
// hash of the whole of each small candidate (read once), or of a larger
// one's head and tail; then a hash of the whole contents (XXH3-128) of the
// larger ones still alike. Links are never followed or counted, the walk
// stays on its drive, hard links to one file count once, a file that
// changes while it is examined, or cannot be read, is left out, and a file
// whose content is not on this disk (a cloud placeholder) is never opened:
// it is no candidate. A root that is a whole drive is listed from the
// drive's own table of files where the system allows it (see
// PlatformServices::list_whole_drive), else walked. Reading runs on a few
// threads with fixed buffers; what one of them throws reaches the caller of
// find().
class DuplicateFinder {
public:
    // Where a search stands, told between its stages on the calling thread.
    struct Progress {
        enum class Stage {
            Listed,        // `files` listed, `candidates` of them share their size with another
            EdgesCompared, // `candidates` agree with another in head and tail: read whole next
        };
        Stage stage = Stage::Listed;
        std::size_t files = 0;
        std::size_t candidates = 0;
    };
    using ProgressSink = std::function<void(const Progress&)>;

    // How a root that is a whole drive ("D:\\") was listed: from the
    // drive's own table of files, or by the walk, and then why.
    struct DriveListing {
        std::string drive;
        bool from_table = false;
        std::string walk_reason;  // set when the walk listed it
    };
    using DriveListingSink = std::function<void(const DriveListing&)>;

    struct Options {
        std::uint64_t min_size = 1;          // smaller files are never candidates (empty ones never are)
        std::vector<std::string> excluded;   // folders not entered (full paths, ASCII case ignored)
        std::vector<std::string> excluded_names;  // folders of these names not entered, at any depth (ASCII case ignored)
        unsigned threads = 0;                // reading threads; 0: four
        ProgressSink progress;               // optional
        DriveListingSink drive_listing;      // optional: told once per whole drive listed
        // Raised to cancel, as the check function says: also seen inside the
        // listing of a whole drive, which no check function reaches. Optional.
        const std::atomic<bool>* cancel_flag = nullptr;
    };
    struct Outcome {
        // Largest redundant bytes first, then by first path; files in path order.
        std::vector<DuplicateGroup> groups;
        bool canceled = false;  // then `groups` is empty

        std::int64_t redundant_count() const;
        std::uint64_t redundant_bytes() const;
    };
    using CancelCheck = std::function<bool()>;
    // One sequential read of the full-content stage: large enough for the
    // disk, small enough that the buffers (one per thread) stay small.
    static constexpr std::size_t kReadBytes = std::size_t{256} << 10;
    // Files up to this size are read whole in one read, once, and compared
    // by that: reading their head and tail first would cost a second open
    // and more reads for hardly fewer bytes. Larger ones are compared by
    // head and tail first, and read whole only when those agree.
    static constexpr std::size_t kWholeReadBytes = std::size_t{64} << 10;

    DuplicateFinder(PlatformServices& platform, Options options, CancelCheck canceled = {});

    // Roots that are not folders are passed over; overlapping roots find each
    // file once.
    Outcome find(const std::vector<std::string>& roots);

    // The ordering of `Outcome::groups`, for callers that merge or filter.
    static void sort_groups(std::vector<DuplicateGroup>& groups);

private:
    // Whether the folder `name` in `parent` is left out of the search.
    bool excluded(const std::string& parent, const std::string& name) const;
    bool canceled() const;
    // Stage 1: the files of the roots, from the walk or a drive's table.
    // True when two of the roots overlap (a path may be listed twice).
    bool list_roots(const std::vector<std::string>& roots, CompactFileList& list);
    void walk_root(const std::string& root, CompactFileList& list);
    // False when the drive has no table to give: the caller walks it.
    bool list_drive_table(const std::string& drive, CompactFileList& list);

    PlatformServices& platform_;
    Options options_;
    CancelCheck canceled_;
};

}  // namespace sorvane
