#include "Win32FindEntry.h"

#include "Win32FileAttributes.h"
#include "Win32FileTime.h"
#include "Win32Text.h"

#include <cwchar>

namespace sorvane::win32 {

EntryType type_of(DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryType::Link;  // symbolic link, junction, mount point, any other reparse point
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryType::Directory;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryType::Other;
    return EntryType::File;
}

std::uint64_t size_of(DWORD high, DWORD low)
{
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

DirEntry dir_entry_of(const WIN32_FIND_DATAW& data, bool with_details)
{
    DirEntry entry;
    entry.name = to_utf8(data.cFileName, std::wcslen(data.cFileName));
    entry.type = type_of(data.dwFileAttributes);
    if (with_details) {
        // The listing already carries everything: no query per entry.
        entry.stat_ok = true;
        entry.size = size_of(data.nFileSizeHigh, data.nFileSizeLow);
        entry.mtime = filetime_to_file_time(data.ftLastWriteTime);
        entry.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        entry.content_remote = content_remote(data.dwFileAttributes);
    }
    return entry;
}

}  // namespace sorvane::win32
