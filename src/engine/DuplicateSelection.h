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
    // Why the automatic choice keeps one copy rather than another, strongest
    // first: each rule decides only between copies the ones before it found
    // equal.
    enum class KeepReason {
        OutsideCleanedPlaces,  // the other lies where a category's clean removes files
        InUserFolder,          // the other lies outside the user's own folders
        Oldest,                // the other was modified later
        Newest,                // the other was modified earlier (when the newest is asked for)
        ShortestPath,          // the other's path is longer
        FirstInPathOrder,      // nothing else tells them apart
    };

    // Which copy the age rule keeps: the oldest (the window's choice, and
    // `--keep oldest`), or the newest when the user asks for it.
    enum class AgeRule { KeepOldest, KeepNewest };

    DuplicateSelection() = default;
    explicit DuplicateSelection(std::vector<DuplicateGroup> groups);

    // The copy of a group that the automatic choice keeps: never one that a
    // category's clean would remove next (a copy in Downloads, a temporary
    // or cache folder, the bin) while another copy lies outside those
    // places; of the rest one in the user's own folders before one
    // elsewhere, then the oldest, then the one with the shortest path, then
    // the first in path order. 0 for an empty group. With KeepNewest the
    // newest copy wins where the oldest would; every other rule stands.
    static std::size_t automatic_keeper(const DuplicateGroup& group, AgeRule age = AgeRule::KeepOldest);
    // The rules by which that copy wins over the others, each rule once,
    // strongest first (empty for a group of fewer than two copies).
    static std::vector<KeepReason> keep_reasons(const DuplicateGroup& group, AgeRule age = AgeRule::KeepOldest);

    const std::vector<DuplicateGroup>& groups() const { return groups_; }
    bool chosen(std::size_t group, std::size_t file) const;
    std::size_t chosen_in_group(std::size_t group) const;
    // False (and nothing changes) when it would choose every copy of the
    // group, or the indexes are out of range.
    bool set_chosen(std::size_t group, std::size_t file, bool chosen);
    // Keeps this copy of the group and chooses all its others. False (and
    // nothing changes) when the indexes are out of range.
    bool keep_only(std::size_t group, std::size_t file);
    // In every group, every copy but the automatic keeper.
    void choose_automatically(AgeRule age = AgeRule::KeepOldest);
    void clear();

    std::int64_t chosen_count() const;
    std::uint64_t chosen_bytes() const;

private:
    std::vector<DuplicateGroup> groups_;
    std::vector<std::vector<bool>> chosen_;
};

}  // namespace sorvane
