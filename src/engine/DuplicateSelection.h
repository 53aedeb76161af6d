#pragma once

#include "DuplicateGroup.h"

#include <cstdint>
#include <vector>

namespace sorvane {

// The copies the user chose to remove, group by group. Nothing is chosen at
// first, and every group always keeps at least one copy not chosen: the
// selection itself refuses the choice that would take the last one.
class DuplicateSelection {
public:
    DuplicateSelection() = default;
    explicit DuplicateSelection(std::vector<DuplicateGroup> groups);

    const std::vector<DuplicateGroup>& groups() const { return groups_; }
    bool chosen(std::size_t group, std::size_t file) const;
    std::size_t chosen_in_group(std::size_t group) const;
    // False (and nothing changes) when it would choose every copy of the
    // group, or the indexes are out of range.
    bool set_chosen(std::size_t group, std::size_t file, bool chosen);
    // In every group, every copy but the oldest (the earliest modified; of
    // equal times the first in path order).
    void choose_all_but_oldest();
    void clear();

    std::int64_t chosen_count() const;
    std::uint64_t chosen_bytes() const;

private:
    std::vector<DuplicateGroup> groups_;
    std::vector<std::vector<bool>> chosen_;
};

}  // namespace sorvane
