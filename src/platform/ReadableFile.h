#pragma once

#include "PlatformServices.h"

#include <cstddef>
#include <cstdint>
#include <tuple>

namespace sorvane {

// What makes two names one file: hard links share it. On Windows the volume
// serial number and the file ID; on the Linux stand-in device and inode.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t id_high = 0;
    std::uint64_t id_low = 0;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.volume == b.volume && a.id_high == b.id_high && a.id_low == b.id_low;
    }
    friend bool operator<(const FileIdentity& a, const FileIdentity& b)
    {
        return std::tie(a.volume, a.id_high, a.id_low) < std::tie(b.volume, b.id_high, b.id_low);
    }
};

// A regular file opened for reading through a handle that was opened
// without following a link: everything read and reported comes from that
// one file, whatever happens to its name meanwhile.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;

    // The file as the handle sees it now (type, size, modification time).
    virtual Result<FileInfo> info() = 0;
    // Fixed when the file was opened.
    virtual FileIdentity identity() const = 0;
    // Reads up to `size` bytes from `offset`. Fewer bytes only at the end of
    // the file; 0 at or beyond it.
    virtual Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

}  // namespace sorvane
