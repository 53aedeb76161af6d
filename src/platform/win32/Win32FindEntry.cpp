#include "Win32FindEntry.h"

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

}  // namespace sorvane::win32
