#pragma once

#include "DriveMap.h"
#include "FileReader.h"
#include "NativeFd.h"

#include <array>

namespace sorvane {

// Opens files as LinuxPlatform::open_for_reading does, each from its drive's
// folder without following a link, but keeps the handle of each drive's
// folder from the first file of that drive to the last: a search that
// reads a hundred thousand files does not look the drive's folder up again
// for each of them. The folders are released with the reader.
class LinuxFileReader : public FileReader {
public:
    explicit LinuxFileReader(const DriveMap& map) : map_(map) {}

    Result<std::unique_ptr<ReadableFile>> open(const std::string& path) override;

private:
    const DriveMap& map_;
    std::array<NativeFd, 26> drive_folders_;  // by letter, A to Z, opened when first needed
};

}  // namespace sorvane
