#pragma once

#include "DriveMap.h"
#include "LinuxTrashInfo.h"
#include "NativeFd.h"
#include "PlatformServices.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// The freedesktop.org Trash folders that the Linux stand-in treats as the
// recycle bin: the home trash ($XDG_DATA_HOME/Trash), and on each drive
// <drive>/.Trash-<uid> and, only when <drive>/.Trash is a real folder with
// the sticky bit, <drive>/.Trash/<uid>. Below the home and the drive roots
// (which are configuration) nothing on the way to a bin or inside it is
// followed, and no walk of a bin leaves its file system or enters a mount
// point.
class LinuxTrash {
public:
    explicit LinuxTrash(const DriveMap& map) : map_(map) {}

    // Native paths of the bins that exist, the home trash first.
    std::vector<std::string> bin_paths() const;
    // Native paths of every folder that is or holds a bin, whether or not it
    // exists: the home trash, and at each drive root ".Trash" (every user's
    // bins) and ".Trash-<uid>" of this user and of every other user found
    // there. Nothing is opened but the drive roots, to list them.
    std::vector<std::string> bin_folders() const;
    RecycleBinListing list() const;
    // Removes the items that `may_go` allows (all when it is empty).
    RecycleBinEmptying empty(const RecycleBinFilter& may_go) const;

private:
    struct Bin {
        std::string path;  // native, for messages and item paths
        NativeFd fd;       // the Trash folder itself (holding files/ and info/)
        std::string top;   // native folder a relative original path starts from
    };
    std::vector<Bin> open_bins() const;
    // An item's place in the bin in Windows form, where the bin lies on a drive.
    std::string place_of(const std::string& native) const;
    // Where the item named `name` in files/ was before it was deleted.
    std::optional<std::string> original_of(int info_fd, const std::string& name, const Bin& bin) const;
    // The item's .trashinfo as the bin's reader shows it: where it was, in
    // Windows form, and when it was deleted.
    LinuxTrashInfo::Record record_of(int info_fd, const std::string& name, const Bin& bin) const;

    const DriveMap& map_;
};

}  // namespace sorvane
