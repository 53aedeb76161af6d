#pragma once

#include "FileReader.h"
#include "PlatformServices.h"

namespace sorvane {

// A reader that keeps nothing between files: each one is opened by the
// platform's open_for_reading(), whatever that platform is (a fake's
// faults, a gate's rules included). For systems where a handle kept from
// one open to the next would save nothing.
class PlatformFileReader : public FileReader {
public:
    explicit PlatformFileReader(PlatformServices& platform) : platform_(platform) {}

    Result<std::unique_ptr<ReadableFile>> open(const std::string& path) override
    {
        return platform_.open_for_reading(path);
    }

private:
    PlatformServices& platform_;
};

}  // namespace sorvane
