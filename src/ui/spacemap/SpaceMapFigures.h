#pragma once

#include "FileTypeGroups.h"
#include "SpaceMapTree.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane {

// What the legend and the cleanable figure say of a folder: the on-disk
// bytes of the files below it by file type, and those a clean would take.
// Counted once for every folder of the tree in one pass (again after a
// removal), so that a zoom or a resize only looks them up.
class SpaceMapFigures {
public:
    struct Sums {
        std::array<std::uint64_t, FileTypeGroups::kCount> group_bytes{};
        std::uint64_t cleanable_bytes = 0;
    };

    SpaceMapFigures() = default;

    // `groups` as SpaceMapDrawing::groups_of gives them; `cleanable` per
    // entry, non-zero where a clean takes it (may be null).
    static SpaceMapFigures count(const SpaceMapTree& tree, const std::vector<std::uint8_t>& groups,
                                 const std::vector<std::uint8_t>* cleanable);

    // The sums below a folder; nothing for an entry that holds nothing.
    std::optional<Sums> of(TreemapSource::Entry entry) const;
    bool counts_cleanable() const { return counts_cleanable_; }

private:
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;

    std::vector<std::uint32_t> slot_;  // per entry: its row in sums_, or kNoSlot
    std::vector<Sums> sums_;
    bool counts_cleanable_ = false;
};

}  // namespace sorvane
