#pragma once

#include "RemoteContent.h"

#include <windows.h>

namespace sorvane::win32 {

// Whether reading the file would fetch its content from elsewhere (a cloud
// placeholder, or a file moved to offline storage): such a file is never
// opened to be read, and takes no room on this disk.
constexpr bool content_remote(DWORD attributes)
{
    return sorvane::content_remote(static_cast<std::uint32_t>(attributes));
}

}  // namespace sorvane::win32
