#pragma once

#include "PlatformServices.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <windows.h>

namespace sorvane::win32 {

// One entry of a folder as the system's directory records describe it,
// whichever class of record the file system answered with.
struct DirectoryRecord {
    std::wstring_view name;
    DWORD attributes = 0;
    std::uint64_t end_of_file = 0;
    std::uint64_t allocation = 0;  // AllocationSize: the clusters it holds
    FILETIME last_write{};
    DWORD reparse_tag = 0;         // when FILE_ATTRIBUTE_REPARSE_POINT is set
    bool has_id = false;           // the older classes carry no file ID at all
    std::uint64_t id_low = 0;
    std::uint64_t id_high = 0;
};

// The entry the listing makes of a record: the name, the type and, with
// details, size, time, the room it takes and its identity on `volume` (the
// folder's volume serial number), all from the record itself.
DirEntry dir_entry_of(const DirectoryRecord& record, bool with_details, std::uint64_t volume);

// Reads every record of the folder open as `folder` through the handle
// (GetFileInformationByHandleEx), which therefore lists the very folder that
// was opened. The newest class of record first (FileIdExtdDirectoryInfo, with
// 128-bit file IDs), then FileIdBothDirectoryInfo, then FileFullDirectoryInfo
// (no IDs) where a file system knows no newer one. "." and ".." included.
// A failure part-way fails the whole listing.
Status read_directory_records(HANDLE folder, const std::string& shown_path,
                              const std::function<void(const DirectoryRecord&)>& each);

}  // namespace sorvane::win32
