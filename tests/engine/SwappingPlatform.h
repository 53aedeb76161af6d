#pragma once

#include "FakePlatform.h"
#include "FixtureDrive.h"

#include <filesystem>
#include <string>
#include <utility>

namespace sorvane::testing {

// Swaps `folder` for a link to C:\outside at the moment the engine first
// touches a file inside it: after the walk listed it, before anything was
// removed from it. The real folder is moved to `moved_to`, out of reach.
class SwappingPlatform : public FakePlatform {
public:
    SwappingPlatform(FixtureDrive& drive, std::string folder, std::string moved_to)
        : drive_(drive), folder_(std::move(folder)), moved_to_(std::move(moved_to))
    {
    }

    Status clear_read_only(const std::string& path) override
    {
        maybe_swap(path);
        return FakePlatform::clear_read_only(path);
    }
    Status remove_file(const std::string& path) override
    {
        maybe_swap(path);
        return FakePlatform::remove_file(path);
    }

    bool swapped = false;

private:
    void maybe_swap(const std::string& path)
    {
        if (swapped || path.compare(0, folder_.size() + 1, folder_ + "\\") != 0)
            return;
        swapped = true;
        std::filesystem::rename(drive_.native(folder_), drive_.native(moved_to_));
        std::filesystem::create_directory_symlink(drive_.native("C:\\outside"), drive_.native(folder_));
    }

    FixtureDrive& drive_;
    std::string folder_;
    std::string moved_to_;
};

}  // namespace sorvane::testing
