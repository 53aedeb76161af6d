#pragma once

#include <windows.h>

namespace sorvane::win32 {

// Attributes of a file whose content is not on this disk. Cloud providers
// (OneDrive and the like) mark a placeholder so: its content is fetched when
// the file is opened, or when its data is read. Not every SDK names them.
constexpr DWORD kAttributeRecallOnOpen = 0x00040000;        // FILE_ATTRIBUTE_RECALL_ON_OPEN
constexpr DWORD kAttributeRecallOnDataAccess = 0x00400000;  // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS

// Whether reading the file would fetch its content from elsewhere (a cloud
// placeholder, or a file moved to offline storage): such a file is never
// opened to be read, and takes no room on this disk.
constexpr bool content_remote(DWORD attributes)
{
    return (attributes & (kAttributeRecallOnOpen | kAttributeRecallOnDataAccess | FILE_ATTRIBUTE_OFFLINE)) != 0;
}

}  // namespace sorvane::win32
