/*
 * Ranks the copies within each duplicate group and records which of them are marked for removal.
 * One pairwise comparison drives both the choice of a keeper and the list of reasons for it, so
 * the two agree. The marks sit in a table of flags parallel to the groups, and the totals are
 * counted from those flags on demand. Marks change only through calls that leave at least one copy
 * of a non-empty group unmarked.
 */
#include "DuplicateSelection.h"

#include "FileTimes.h"

#include <algorithm>

namespace sorvane {

namespace {

using KeepReason = DuplicateSelection::KeepReason;
using AgeRule = DuplicateSelection::AgeRule;

// Letters, not bytes: a Chinese name is no longer for being three bytes a letter.
std::size_t characters(const std::string& text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a letter stored as E4
    // B8 AD counts once, by its first byte.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first rule that tells two copies apart, and whether `a` is the one to
// keep by it.
struct Verdict {
    KeepReason rule;
    bool a_kept;
};

Verdict compare(const DuplicateCopy& a, const DuplicateCopy& b, AgeRule age)
{
    const bool a_cleaned = !a.cleaned_by.empty();
    const bool b_cleaned = !b.cleaned_by.empty();
    // A rule decides only when the two copies differ on it; if both or neither lie in a cleaned
    // place, the next rule is asked.
    if (a_cleaned != b_cleaned)
        return {KeepReason::OutsideCleanedPlaces, !a_cleaned};
    if (a.in_user_folder != b.in_user_folder)
        return {KeepReason::InUserFolder, a.in_user_folder};
    if (!same_modification_time(a.found, b.found)) {
        if (age == AgeRule::KeepNewest)
            return {KeepReason::Newest, modified_earlier(b.found, a.found)};
        return {KeepReason::Oldest, modified_earlier(a.found, b.found)};
    }
    const std::size_t a_length = characters(a.path);
    const std::size_t b_length = characters(b.path);
    if (a_length != b_length)
        return {KeepReason::ShortestPath, a_length < b_length};
    // Equal paths give a_kept false, so a full tie goes to `b`.
    return {KeepReason::FirstInPathOrder, a.path < b.path};
}

}  // namespace

std::size_t DuplicateSelection::automatic_keeper(const DuplicateGroup& group, AgeRule age)
{
    std::size_t keeper = 0;
    for (std::size_t f = 1; f < group.files.size(); ++f) {
        // The challenger is passed as `a`, so on a full tie the earlier copy stays the keeper.
        if (compare(group.files[f], group.files[keeper], age).a_kept)
            keeper = f;
    }
    return keeper;
}

std::vector<DuplicateSelection::KeepReason> DuplicateSelection::keep_reasons(const DuplicateGroup& group, AgeRule age)
{
    std::vector<KeepReason> reasons;
    const std::size_t keeper = automatic_keeper(group, age);
    for (std::size_t f = 0; f < group.files.size(); ++f) {
        if (f == keeper)
            continue;
        const KeepReason rule = compare(group.files[keeper], group.files[f], age).rule;
        if (std::find(reasons.begin(), reasons.end(), rule) == reasons.end())
            reasons.push_back(rule);
    }
    // Reasons were gathered in file order; sorting by enum value puts the strongest first, so the
    // order of KeepReason's enumerators matters.
    std::sort(reasons.begin(), reasons.end());
    return reasons;
}

DuplicateSelection::DuplicateSelection(std::vector<DuplicateGroup> groups) : groups_(std::move(groups))
{
    // Reads groups_, as the parameter has already been moved from.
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
    // With three copies and one chosen, 1 + 1 < 3 lets a second be chosen; a third is refused as 2
    // + 1 >= 3. Choosing an already chosen copy again succeeds.
    if (chosen && !chosen_[group][file] && chosen_in_group(group) + 1 >= chosen_[group].size())
        return false;  // the last copy of a group is always kept
    chosen_[group][file] = chosen;
    return true;
}

bool DuplicateSelection::keep_only(std::size_t group, std::size_t file)
{
    if (group >= chosen_.size() || file >= chosen_[group].size())
        return false;
    // Overwrites earlier marks; a group of one ends with nothing chosen.
    for (std::size_t f = 0; f < chosen_[group].size(); ++f)
        chosen_[group][f] = f != file;
    return true;
}

void DuplicateSelection::choose_automatically(AgeRule age)
{
    // For an empty group the keeper is 0, which keep_only refuses as out of range, so nothing
    // changes there.
    for (std::size_t g = 0; g < groups_.size(); ++g)
        keep_only(g, automatic_keeper(groups_[g], age));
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
