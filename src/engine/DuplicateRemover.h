#pragma once

#include "DuplicateSelection.h"
#include "PlatformServices.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

class CleanJournal;

// Moves the chosen copies of duplicate groups into the recycle bin. Just
// before each move it checks, against what the scan found, that the copy
// and the copy being kept are both still regular files of the same size and
// modification time, and that their contents are byte-for-byte identical
// now (compared, not hashed). Anything else skips the copy; a group whose
// kept copy is gone or changed moves nothing. A copy whose content is no
// longer on this disk (made a cloud placeholder since the scan) is never
// opened to compare: it would be downloaded. A failure never stops the rest.
class DuplicateRemover {
public:
    enum class Outcome {
        Moved,             // in the recycle bin now
        KeptCopyChanged,   // the copy to keep is gone, changed or no longer a regular file
        CopyChanged,       // this copy is gone, changed or no longer a regular file
        ContentDiffers,    // same size and time, but the bytes differ now
        ReadFailed,        // the copy or the kept one could not be read to compare
        NotOnDisk,         // the copy or the kept one lies in the cloud now: not read
        MoveFailed,        // the bin refused it
    };
    struct CopyResult {
        std::string path;
        std::string kept;  // the copy it was compared with
        Outcome outcome = Outcome::Moved;
        std::uint64_t size = 0;
        std::optional<SysError> error;
    };
    struct Summary {
        std::int64_t moved = 0;
        std::uint64_t moved_bytes = 0;
        std::int64_t skipped = 0;  // every outcome but Moved
        std::int64_t not_attempted = 0;  // left untouched because the clean was stopped
        std::vector<CopyResult> results;
    };
    // Called once per chosen copy, as soon as its outcome is known.
    using Report = std::function<void(const CopyResult&)>;

    // A move reaches the journal through `platform` (a RemovalGate with one
    // writes each move and each refusal); a copy left where it is after the
    // last check never reaches the bin, so it is written to `journal` here,
    // with its reason.
    explicit DuplicateRemover(PlatformServices& platform, CleanJournal* journal = nullptr)
        : platform_(platform), journal_(journal)
    {
    }

    // Once the flag is raised, no copy is compared or moved any more: the
    // rest count as not attempted, with no report. So does a copy whose move
    // the platform refuses untried (a gate stopped meanwhile).
    void set_stop_flag(const std::atomic<bool>* stop) { stop_ = stop; }

    Summary remove(const DuplicateSelection& selection, const Report& report = {});

    // One log line for a result.
    static std::string describe(const CopyResult& result);
    // Why a copy was not moved, in the words of the log; empty for Moved.
    static std::string reason(const CopyResult& result);

private:
    PlatformServices& platform_;
    CleanJournal* journal_;
    const std::atomic<bool>* stop_ = nullptr;
};

}  // namespace sorvane
