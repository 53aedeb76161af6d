#pragma once

#include "Result.h"

#include <cstddef>
#include <cstdint>

namespace sorvane::mft {

// The bytes of a volume: on Windows the opened drive, on Linux the image
// file or block device under an ntfs-3g mount, in tests a buffer.
class VolumeSource {
public:
    virtual ~VolumeSource() = default;
    // Reads exactly `size` bytes from `offset`; anything less is an error.
    virtual Status read(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

}  // namespace sorvane::mft
