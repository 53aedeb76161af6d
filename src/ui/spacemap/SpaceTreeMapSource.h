/*
 * Adapts a SpaceTree to the interface of the map by forwarding each call with the same entry
 * index. It owns the tree, so pointers and references handed out last no longer than this object.
 */
#pragma once

#include "SpaceMapTree.h"
#include "SpaceTree.h"

namespace sorvane {

// The engine's size tree as the space map reads it.
class SpaceTreeMapSource : public SpaceMapTree {
public:
    explicit SpaceTreeMapSource(SpaceTree tree) : tree_(std::move(tree)) {}

    const SpaceTree& tree() const { return tree_; }

    // The map's tile sizes are bytes allocated on disk; logical_size() gives what the files say
    // they hold.
    std::uint64_t size(Entry e) const override { return tree_.allocated(e); }
    std::uint32_t child_count(Entry e) const override
    {
        // Whatever is no folder counts as having no children, so a loop up to this count never
        // reaches child() for it.
        return tree_.is_folder(e) ? static_cast<std::uint32_t>(tree_.children(e).size()) : 0;
    }
    // No range check: i must be below child_count(e).
    Entry child(Entry e, std::uint32_t i) const override { return tree_.children(e)[i]; }
    const Entry* children(Entry e) const override { return tree_.is_folder(e) ? tree_.children(e).begin() : nullptr; }

    std::size_t entry_count() const override { return tree_.count(); }
    Entry root() const override { return SpaceTree::root(); }
    bool has_parent(Entry e) const override { return tree_.parent(e) != SpaceTree::kNone; }
    Entry parent(Entry e) const override { return tree_.parent(e); }
    std::string name(Entry e) const override { return std::string(tree_.name(e)); }
    // Overrides the default to pass the tree's own name directly, without building a string for
    // each entry.
    FileTypeGroups::Group file_type(Entry e) const override { return FileTypeGroups::group_of(tree_.name(e)); }
    std::string path(Entry e) const override { return tree_.path(e); }
    Kind kind(Entry e) const override;
    std::uint64_t logical_size(Entry e) const override { return tree_.logical(e); }
    std::uint64_t file_count(Entry e) const override { return tree_.files(e); }
    bool partial(Entry e) const override { return tree_.partial(e); }
    // An entry with no known time gives a default FileTime.
    FileTime modified(Entry e) const override { return tree_.newest(e).value_or(FileTime{}); }
    bool removed(Entry e) const override { return tree_.removed(e); }
    void remove_many(const std::vector<Entry>& entries) override { tree_.remove_many(entries); }

private:
    SpaceTree tree_;
};

}  // namespace sorvane
