#pragma once

#include <cstdint>

namespace sorvane {

// Windows' FILE_ATTRIBUTE_* bits that the program decides by, for code that
// sees them without <windows.h>: a whole-drive listing carries them as the
// drive's table holds them (VolumeEntry::attributes). Not every SDK names
// the two recall bits.
constexpr std::uint32_t kFileAttributeReadOnly = 0x00000001;
constexpr std::uint32_t kFileAttributeOffline = 0x00001000;
constexpr std::uint32_t kFileAttributeRecallOnOpen = 0x00040000;
constexpr std::uint32_t kFileAttributeRecallOnDataAccess = 0x00400000;

// Whether reading the file would fetch its content from elsewhere: a cloud
// placeholder (OneDrive and the like fetch it when the file is opened, or
// when its data is read) or a file moved to offline storage. Such a file is
// never opened to be read, and takes no room on this disk.
constexpr bool attributes_say_content_remote(std::uint32_t attributes)
{
    return (attributes & (kFileAttributeRecallOnOpen | kFileAttributeRecallOnDataAccess | kFileAttributeOffline)) != 0;
}

}  // namespace sorvane
