#pragma once

#include "NativeFd.h"
#include "VolumeSource.h"

#include <memory>

#include <string>

namespace sorvane {

// The bytes of a volume from an image file or a block device.
class LinuxVolumeSource final : public mft::VolumeSource {
public:
    static Result<std::unique_ptr<LinuxVolumeSource>> open(const std::string& path);

    Status read(std::uint64_t offset, void* buffer, std::size_t size) override;

private:
    LinuxVolumeSource(NativeFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    NativeFd fd_;
    std::string path_;
};

}  // namespace sorvane
