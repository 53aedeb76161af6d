#pragma once

#include "DiskCleaner.h"
#include "SpaceMapTree.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Which entries of a size tree a category's clean would take now, found
// from the cleans' own list of places (DiskCleaner::cleaned_locations): a
// file below a place the clean reaches whole, a file directly in a place
// whose files it takes, a place that is one file; each as the place's rule
// judges it (name, size, age). A folder counts where its clean takes all of
// it. Links and mount points never count: no clean follows them.
class CleanableMarker {
public:
    struct Marks {
        // Per entry: 0, or 1 + the index of the category in `keys`.
        std::vector<std::uint8_t> by_entry;
        std::vector<std::string> keys;  // category keys, in table order

        std::optional<std::string> key_of(TreemapSource::Entry e) const;
    };

    static Marks mark(const SpaceMapTree& tree, const std::vector<DiskCleaner::CleanedLocation>& places);

private:
    static std::optional<TreemapSource::Entry> find(const SpaceMapTree& tree, const std::string& path);
    static void mark_place(const SpaceMapTree& tree, TreemapSource::Entry at, const DiskCleaner::CleanedLocation& place,
                           std::uint8_t value, std::vector<std::uint8_t>& marks);
};

}  // namespace sorvane
