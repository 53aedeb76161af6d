#pragma once

#include "FileTime.h"
#include "FileTypeGroups.h"
#include "TreemapSource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvane {

// The size tree as the space map page reads it: the treemap's sizes and
// children, and what the list, the tooltip and the removal show of an
// entry. Entries keep their index for the tree's life; a removed entry
// keeps it too, with nothing left in its sizes.
//
// Owned by the GUI thread. Workers read it while the page makes no change
// to it; the only change is remove(), which the page makes only while no
// worker reads.
class SpaceMapTree : public TreemapSource {
public:
    enum class Kind { File, Folder, Link, MountPoint, Other, UnreadableFolder };

    // Every index below this is an entry (removed ones included).
    virtual std::size_t entry_count() const = 0;
    virtual Entry root() const = 0;
    virtual bool has_parent(Entry entry) const = 0;
    virtual Entry parent(Entry entry) const = 0;  // only where has_parent
    // The name in the folder, UTF-8 (the root's is its whole path).
    virtual std::string name(Entry entry) const = 0;
    // The file type its name says (FileTypeGroups::group_of). A tree that
    // keeps its names whole answers without a copy of each: this is asked
    // of a million names a tree.
    virtual FileTypeGroups::Group file_type(Entry entry) const { return FileTypeGroups::group_of(name(entry)); }
    // The Windows path of the entry: "C:\Users\me\Videos\a.mp4".
    virtual std::string path(Entry entry) const = 0;
    virtual Kind kind(Entry entry) const = 0;
    // Logical bytes (what the files say they hold) of the entry and all below.
    virtual std::uint64_t logical_size(Entry entry) const = 0;
    virtual std::uint64_t file_count(Entry entry) const = 0;
    // Something below could not be read: the sizes are lower bounds.
    virtual bool partial(Entry entry) const = 0;
    // The file's own modification time (for a folder, the newest below).
    virtual FileTime modified(Entry entry) const = 0;
    virtual bool removed(Entry entry) const = 0;

    // The entries are gone from the disk, each with all it holds: they and
    // their sizes leave the totals of every folder above them. Entries below
    // another of them, or removed already, change nothing more. Nothing is
    // read again.
    virtual void remove_many(const std::vector<Entry>& entries) = 0;
};

}  // namespace sorvane
