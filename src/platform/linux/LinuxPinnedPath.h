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

}  // namespace sorvane::linux_fs
