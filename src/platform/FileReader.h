#pragma once

#include "ReadableFile.h"
#include "Result.h"

#include <memory>
#include <string>

namespace sorvane {

// Opens file after file for reading, each exactly as
// PlatformServices::open_for_reading opens it (no link of any kind
// followed, only a regular file whose content is on this disk), for one
// thread that opens many: what the system lets a reader keep from one open
// to the next (on the Linux stand-in the handle of each drive's folder)
// stays open while the reader lives, and no longer. One thread at a time;
// a reader never outlives the platform that made it.
class FileReader {
public:
    virtual ~FileReader() = default;

    virtual Result<std::unique_ptr<ReadableFile>> open(const std::string& path) = 0;
};

}  // namespace sorvane
