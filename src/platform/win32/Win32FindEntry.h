#pragma once

#include "PlatformServices.h"

#include <cstdint>

#include <windows.h>

namespace sorvane::win32 {

// What the attributes say an entry is: any reparse point (link, junction,
// mount point, a cloud placeholder that shows itself as one) a Link.
EntryType type_of(DWORD attributes);

std::uint64_t size_of(DWORD high, DWORD low);

}  // namespace sorvane::win32
