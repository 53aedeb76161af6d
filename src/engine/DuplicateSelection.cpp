/*
 * Keeps one flag per copy in `chosen_`, laid out exactly like the files in `groups_`, so a group
 * and file index address both. Changes go through set_chosen, choose_all_but_oldest and clear, and
 * the totals are counted from the flags on each call. No separate count has to be kept in step.
 */
#include "DuplicateSelection.h"

#include "FileTimes.h"

#include <algorithm>

namespace sorvane {

DuplicateSelection::DuplicateSelection(std::vector<DuplicateGroup> groups) : groups_(std::move(groups))
{
    for (const DuplicateGroup& g : groups_)
        chosen_.emplace_back(g.files.size(), false);
}

bool DuplicateSelection::chosen(std::size_t group, std::size_t file) const
{
    return group < chosen_.size() && file < chosen_[group].size() && chosen_[group][file];
}

std::size_t DuplicateSelection::chosen_in_group(std::size_t group) const
{
    if (group >= chosen_.size())
        return 0;
    return static_cast<std::size_t>(std::count(chosen_[group].begin(), chosen_[group].end(), true));
}

bool DuplicateSelection::set_chosen(std::size_t group, std::size_t file, bool chosen)
{
    if (group >= chosen_.size() || file >= chosen_[group].size())
        return false;
    // With three copies and one chosen, 1 + 1 >= 3 is false and a second may be chosen; the third
    // is refused, as 2 + 1 >= 3. Choosing a copy already chosen skips this test and succeeds.
    if (chosen && !chosen_[group][file] && chosen_in_group(group) + 1 >= chosen_[group].size())
        return false;  // the last copy of a group is always kept
    chosen_[group][file] = chosen;
    return true;
}

void DuplicateSelection::choose_all_but_oldest()
{
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const auto& files = groups_[g].files;
        std::size_t oldest = 0;
        for (std::size_t f = 1; f < files.size(); ++f) {
            // Strictly earlier, so equal times leave the lower index as the oldest.
            if (modified_earlier(files[f].found, files[oldest].found))
                oldest = f;
        }
        // Overwrites every flag, so earlier choices in the group are lost.
        for (std::size_t f = 0; f < files.size(); ++f)
            chosen_[g][f] = f != oldest;
    }
}

void DuplicateSelection::clear()
{
    for (auto& flags : chosen_)
        std::fill(flags.begin(), flags.end(), false);
}

std::int64_t DuplicateSelection::chosen_count() const
{
    std::int64_t count = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g)
        count += static_cast<std::int64_t>(chosen_in_group(g));
    return count;
}

std::uint64_t DuplicateSelection::chosen_bytes() const
{
    std::uint64_t bytes = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g)
        bytes += groups_[g].size * chosen_in_group(g);
    return bytes;
}

}  // namespace sorvane
