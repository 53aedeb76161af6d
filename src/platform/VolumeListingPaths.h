#pragma once

#include "VolumeListing.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// The full Windows paths of a whole-drive listing's entries. An entry whose
// folders do not lead up to the drive's root (its folder is missing from the
// listing, is a link, or the chain loops) has no path: the walk would never
// reach it.
class VolumeListingPaths {
public:
    // `root` is the drive's root, "C:\".
    VolumeListingPaths(const VolumeListing& listing, std::string root);

    std::optional<std::string> path(std::size_t entry) const;

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    const VolumeListing& listing_;
    std::string root_;
    std::vector<std::uint32_t> folder_entry_;  // by folder id: its entry
};

}  // namespace sorvane
