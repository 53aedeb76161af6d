#pragma once

#include "VolumeListing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sorvane {

// A whole-drive listing seen as folders: the entries named in each folder,
// and the entry of each folder, found by the folder's number. For walking
// the listing from one folder down the way a walk of the drive goes.
class VolumeListingChildren {
public:
    explicit VolumeListingChildren(const VolumeListing& listing);

    // The entries whose folder is `folder_id`, in the listing's order.
    class Range {
    public:
        Range(const std::uint32_t* begin, const std::uint32_t* end) : begin_(begin), end_(end) {}
        const std::uint32_t* begin() const { return begin_; }
        const std::uint32_t* end() const { return end_; }
        std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }

    private:
        const std::uint32_t* begin_;
        const std::uint32_t* end_;
    };
    Range of(std::uint64_t folder_id) const;

    // The entry (its first name) of the folder numbered `folder_id`; none for
    // the drive's root, which is no entry, and for a number no folder has.
    std::optional<std::size_t> folder_entry(std::uint64_t folder_id) const;

    // The entry named exactly `name` in folder `folder_id`.
    std::optional<std::size_t> find(std::uint64_t folder_id, std::string_view name) const;

private:
    const VolumeListing& listing_;
    std::vector<std::uint32_t> first_;   // by folder number: where its entries begin in entries_
    std::vector<std::uint32_t> entries_; // entry numbers grouped by folder
    std::vector<std::uint32_t> folder_entry_;
};

}  // namespace sorvane
