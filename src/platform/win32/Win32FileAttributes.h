#pragma once

#include "FileAttributes.h"

#include <windows.h>

namespace sorvane::win32 {

constexpr DWORD kAttributeRecallOnOpen = kFileAttributeRecallOnOpen;              // FILE_ATTRIBUTE_RECALL_ON_OPEN
constexpr DWORD kAttributeRecallOnDataAccess = kFileAttributeRecallOnDataAccess;  // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
static_assert(kFileAttributeOffline == FILE_ATTRIBUTE_OFFLINE && kFileAttributeReadOnly == FILE_ATTRIBUTE_READONLY);

// Whether reading the file would fetch its content from elsewhere (see
// attributes_say_content_remote).
constexpr bool content_remote(DWORD attributes)
{
    return attributes_say_content_remote(attributes);
}

}  // namespace sorvane::win32
