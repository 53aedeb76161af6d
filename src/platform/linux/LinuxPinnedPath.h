#pragma once

#include "DriveMap.h"
#include "NativeFd.h"
#include "PlatformServices.h"
#include "Result.h"

#include <string>
#include <utility>

namespace sorvane::linux_fs {

// A SysError for an errno value: the one form every Linux call of the
// stand-in reports its failures in.
SysError errno_error(const std::string& path, int err);

// What a file of this mode is to the walk: file, directory, link or other.
EntryType entry_type_of(unsigned int mode);

// Opens the directory that holds the last component of a Windows path by
// walking down from its drive's root one component at a time with
// O_NOFOLLOW: a component that is (or has been swapped for) a link stops
// the walk. Returns that directory's handle and the last component.
Result<std::pair<NativeFd, std::string>> open_parent_pinned(const DriveMap& map, const std::string& path);

// Opens what a Windows path names, with `flags` (O_CLOEXEC is added), found
// as open_parent_pinned() finds it: from its drive's root, no link followed
// on the way, the last component included. One resolution by the kernel
// where it can refuse every link itself (openat2), else the walk below.
Result<NativeFd> open_pinned(const DriveMap& map, const std::string& path, int flags);
// The same by the walk of open_parent_pinned(), one component at a time.
Result<NativeFd> open_pinned_by_walk(const DriveMap& map, const std::string& path, int flags);

// The folder the drive of a Windows path maps to (its first two characters
// name the drive), found as the system finds any path: the drive map's own
// folder is configuration. For open_pinned_beneath().
Result<NativeFd> open_drive_folder(const DriveMap& map, const std::string& path);
// As open_pinned(), from `drive_folder`, a handle open_drive_folder() gave
// for the same drive: nothing above it is looked up again.
Result<NativeFd> open_pinned_beneath(const DriveMap& map, int drive_folder, const std::string& path, int flags);

}  // namespace sorvane::linux_fs
