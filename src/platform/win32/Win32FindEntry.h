#pragma once

#include "PlatformServices.h"

#include <cstdint>

#include <windows.h>

namespace sorvane::win32 {

// What the attributes say an entry is: any reparse point (link, junction,
// mount point, a cloud placeholder that shows itself as one) a Link.
EntryType type_of(DWORD attributes);

std::uint64_t size_of(DWORD high, DWORD low);

// One entry of a folder listing as FindFirstFileExW describes it: the name,
// the type and, with details, size, time and the attributes the engine
// reads (read-only; content elsewhere, as a cloud placeholder's is).
DirEntry dir_entry_of(const WIN32_FIND_DATAW& data, bool with_details);

}  // namespace sorvane::win32
