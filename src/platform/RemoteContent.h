#pragma once

#include <algorithm>
#include <cstdint>

namespace sorvane {

// Windows' attributes of a file whose content is not (all) on this disk. A
// cloud provider (OneDrive and the like) marks a placeholder so: its content
// is fetched when the file is opened, or when its data is read; storage
// systems mark a file they moved away offline. The master file table keeps
// the same bits, so a drive's table tells such a file as a listing does.
// Not every SDK names them.
constexpr std::uint32_t kAttributeOffline = 0x00001000;             // FILE_ATTRIBUTE_OFFLINE
constexpr std::uint32_t kAttributeRecallOnOpen = 0x00040000;        // FILE_ATTRIBUTE_RECALL_ON_OPEN
constexpr std::uint32_t kAttributeRecallOnDataAccess = 0x00400000;  // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS

// Whether reading the file would fetch its content from elsewhere: such a
// file is never opened to be read, and takes no room on this disk beyond
// what of it was fetched.
constexpr bool content_remote(std::uint32_t attributes)
{
    return (attributes & (kAttributeRecallOnOpen | kAttributeRecallOnDataAccess | kAttributeOffline)) != 0;
}

// The bytes of a file whose content is elsewhere that lie on this disk, from
// what the file system allocates for it and its length: never more than its
// length (its last cluster is not all its own), and none of an item that is
// fetched as soon as it is opened.
constexpr std::uint64_t remote_bytes_here(std::uint32_t attributes, std::uint64_t allocated, std::uint64_t length)
{
    return (attributes & kAttributeRecallOnOpen) != 0 ? 0 : std::min(allocated, length);
}

}  // namespace sorvane
