#pragma once

#include "FileIdentity.h"
#include "PlatformServices.h"

#include <cstddef>
#include <cstdint>

namespace sorvane {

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
