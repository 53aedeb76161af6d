#pragma once

#include "VolumeSource.h"
#include "Win32Handle.h"

#include <memory>
#include <string>
#include <vector>

namespace sorvane {

// The bytes of a volume through a handle: an opened drive ("\\.\C:"), whose
// reads must start and end on sector boundaries, or an image file.
class Win32VolumeSource final : public mft::VolumeSource {
public:
    // `sector` is the unit reads are aligned to (1 for a file).
    Win32VolumeSource(win32::Win32Handle handle, std::string name, std::uint32_t sector);
    // Opens an image file for reading.
    static Result<std::unique_ptr<Win32VolumeSource>> open_file(const std::string& path);

    Status read(std::uint64_t offset, void* buffer, std::size_t size) override;

private:
    Status read_aligned(std::uint64_t offset, void* buffer, std::size_t size);

    win32::Win32Handle handle_;
    std::string name_;
    std::uint32_t sector_;
    std::vector<std::uint8_t> bounce_;
};

}  // namespace sorvane
