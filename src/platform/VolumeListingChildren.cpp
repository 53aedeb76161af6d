#include "VolumeListingChildren.h"

#include <algorithm>

namespace sorvane {

namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

}  // namespace

VolumeListingChildren::VolumeListingChildren(const VolumeListing& listing) : listing_(listing)
{
    // Sized by the numbers the entries carry, never by the folders they
    // name: a folder numbered past every entry is none of the listing's,
    // and a damaged number must not decide how much memory is taken.
    std::uint64_t top = listing.root_id();
    for (std::size_t i = 0; i < listing.size(); ++i)
        top = std::max(top, listing.entry(i).id);
    const auto placed = [top](const VolumeEntry& e) { return e.parent <= top; };
    // Counted, then placed: each folder's entries one range, in listing order.
    first_.assign(static_cast<std::size_t>(top) + 2, 0);
    folder_entry_.assign(static_cast<std::size_t>(top) + 1, kNone);
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const VolumeEntry e = listing.entry(i);
        if (placed(e))
            ++first_[e.parent + 1];
        if (e.type == EntryType::Directory && folder_entry_[e.id] == kNone)
            folder_entry_[e.id] = static_cast<std::uint32_t>(i);
    }
    for (std::size_t f = 1; f < first_.size(); ++f)
        first_[f] += first_[f - 1];
    entries_.assign(first_.back(), kNone);
    std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const VolumeEntry e = listing.entry(i);
        if (placed(e))
            entries_[next[e.parent]++] = static_cast<std::uint32_t>(i);
    }
}

VolumeListingChildren::Range VolumeListingChildren::of(std::uint64_t folder_id) const
{
    if (folder_id + 1 >= first_.size())
        return Range(nullptr, nullptr);
    return Range(entries_.data() + first_[folder_id], entries_.data() + first_[folder_id + 1]);
}

std::optional<std::size_t> VolumeListingChildren::folder_entry(std::uint64_t folder_id) const
{
    if (folder_id >= folder_entry_.size() || folder_entry_[folder_id] == kNone)
        return std::nullopt;
    return folder_entry_[folder_id];
}

std::optional<std::size_t> VolumeListingChildren::find(std::uint64_t folder_id, std::string_view name) const
{
    for (std::uint32_t i : of(folder_id)) {
        if (listing_.name(i) == name)
            return i;
    }
    return std::nullopt;
}

}  // namespace sorvane
