/*
 * Builds an entry's full path by climbing from folder to folder. The constructor indexes folders
 * by id; path() follows parent numbers through that table up to the root id, gathering names
 * innermost first and joining them in reverse. The listing is held by reference and must outlive
 * this object.
 */
#include "VolumeListingPaths.h"

#include <algorithm>

namespace sorvane {

VolumeListingPaths::VolumeListingPaths(const VolumeListing& listing, std::string root)
    : listing_(listing), root_(std::move(root))
{
    if (root_.empty() || root_.back() != '\\')
        root_ += '\\';
    std::uint64_t top = listing.root_id();
    for (std::size_t i = 0; i < listing.size(); ++i)
        top = std::max(top, listing.entry(i).id);
    folder_entry_.assign(static_cast<std::size_t>(top) + 1, kNone);
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const VolumeEntry e = listing.entry(i);
        // Files and links stay out, so a chain through one ends without a path. For a repeated
        // folder id the first entry wins.
        if (e.type == EntryType::Directory && folder_entry_[e.id] == kNone)
            folder_entry_[e.id] = static_cast<std::uint32_t>(i);
    }
}

std::optional<std::string> VolumeListingPaths::path(std::size_t entry) const
{
    std::vector<std::string_view> names;
    std::size_t at = entry;
    // No chain of folders is longer than the listing: a longer one loops.
    for (std::size_t steps = 0; steps <= listing_.size(); ++steps) {
        const VolumeEntry e = listing_.entry(at);
        names.push_back(e.name);
        if (e.parent == listing_.root_id()) {
            std::string out = root_;
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                if (it != names.rbegin())
                    out += '\\';
                out.append(it->data(), it->size());
            }
            return out;
        }
        // The range check must come first: a parent's number may exceed the largest id listed.
        if (e.parent >= folder_entry_.size() || folder_entry_[e.parent] == kNone)
            return std::nullopt;
        at = folder_entry_[e.parent];
    }
    return std::nullopt;
}

}  // namespace sorvane
