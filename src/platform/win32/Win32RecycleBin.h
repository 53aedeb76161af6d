#pragma once

#include "PlatformServices.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvane::win32 {

// The shell's recycle bin, all drives at once.
class Win32RecycleBin {
public:
    // Whether shell32 offers the functions to query and empty the bin.
    static bool available();
    // Each item with the size it had before it was deleted, as the shell's
    // recycle-bin folder reports it.
    // The shell reads all bins at once: there is no bin of its own that
    // could be unreadable.
    static Result<RecycleBinListing> list();
    // Empties every drive's bin: no confirmation, no progress window, no
    // sound. When every item may go, the shell empties all at once; its
    // answer does not say what went, so the bins are listed before and
    // after: what was listed before and is gone was removed, what is still
    // listed stayed. When some must stay, the others are deleted one by one
    // through the shell and counted the same way. Without the listing
    // before, nothing is emptied (nothing could be reported or kept).
    static Result<RecycleBinEmptying> empty(const RecycleBinFilter& may_go);

    // The full original path of an item from the folder it was deleted from
    // and its name there as the bin shows it; `bin_file` is the item's own
    // path in the bin, whose extension completes a name shown without one.
    // nullopt unless the folder is a full path (a drive's or a share's) and
    // the name a single, non-empty name.
    static std::optional<std::string> original_path(const std::string& folder, std::string name,
                                                    const std::string& bin_file);

private:
    static Status empty_all();
};

}  // namespace sorvane::win32
