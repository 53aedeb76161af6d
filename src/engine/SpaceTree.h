#pragma once

#include "FileTime.h"
#include "FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvane {

// Where the room went: every entry below one folder (or a whole drive) with
// its sizes summed up the tree. Built once by SpaceTreeBuilder, then only
// read, and told of removals so that its figures stay true without a rescan.
//
// Entries are numbered; the root is entry 0 and a number stays the same for
// the tree's whole life (removals included), so views may keep numbers. Each
// entry's figures cover the entry and everything below it:
//  - logical():   the bytes of the files' content (their lengths);
//  - allocated(): the bytes the file system holds for them (clusters or
//    blocks; a sparse file's holes and a cloud placeholder take none), and a
//    folder's own listing where the system keeps one;
//  - files(), folders(): the files and folders below it.
// A file with several names (hard links) counts once, at the first name the
// listing met; its other names are kind Link with nothing in them, and
// hard_link_of() names the counted one. Links, junctions and mount points
// are leaves with nothing in them: never entered, never followed. A folder
// that could not be listed is an UnreadableFolder; it and everything above
// it are partial(): their figures are lower bounds.
//
// Memory: flat arrays and one arena of names, about 41 bytes an entry and 16
// more a folder, plus the names' bytes.
class SpaceTree {
public:
    using Index = std::uint32_t;
    static constexpr Index kNone = UINT32_MAX;

    enum class Kind : std::uint8_t {
        File,
        Folder,
        Link,        // symbolic link, junction, other reparse point, another name of a file
        MountPoint,  // another volume, or another drive, mounted here
        Other,       // device, pipe, socket
        UnreadableFolder,
    };

    // The children of a folder, largest on disk first, ties by name.
    class Children {
    public:
        Children(const Index* begin, const Index* end) : begin_(begin), end_(end) {}
        const Index* begin() const { return begin_; }
        const Index* end() const { return end_; }
        std::size_t size() const { return static_cast<std::size_t>(end_ - begin_); }
        bool empty() const { return begin_ == end_; }
        Index operator[](std::size_t n) const { return begin_[n]; }

    private:
        const Index* begin_;
        const Index* end_;
    };

    SpaceTree(SpaceTree&&) = default;
    SpaceTree& operator=(SpaceTree&&) = default;

    static constexpr Index root() { return 0; }
    // Entries, removed ones included: every number below this is valid.
    std::size_t count() const { return parents_.size(); }
    // The folder (or drive root, "C:\") the tree was built from, Windows form.
    const std::string& root_path() const { return root_path_; }

    // The entry's own name; the root's is the last name of its path, a drive
    // root's the root itself ("C:\").
    std::string_view name(Index i) const;
    std::string path(Index i) const;
    Index parent(Index i) const { return parents_[i]; }  // kNone for the root
    Kind kind(Index i) const { return static_cast<Kind>(state_[i] & kKindMask); }
    bool is_folder(Index i) const { return slots_[i] != kNone; }
    Children children(Index i) const;

    std::uint64_t logical(Index i) const { return logical_[i]; }
    std::uint64_t allocated(Index i) const { return allocated_[i]; }
    std::uint64_t files(Index i) const;
    std::uint64_t folders(Index i) const;
    // Something below (or the entry itself) could not be read: the figures
    // are at least these.
    bool partial(Index i) const { return (state_[i] & kPartial) != 0; }
    // The newest modification time of the entry and everything below it, as
    // they were read (to 100 ns, the steps Windows keeps them in); nullopt
    // when none was known.
    std::optional<FileTime> newest(Index i) const;
    // For another name of a file counted elsewhere: the name it is counted
    // under; kNone otherwise.
    Index hard_link_of(Index i) const;

    // `i` and everything below it are gone from the disk: their figures leave
    // every entry above, each folder's children stay in order, and it leaves
    // its folder's children. A file that keeps another name in the tree
    // still takes its room, now counted under that name. Removing what is
    // removed already changes nothing.
    void remove(Index i);
    // Every one of `entries`, and everything below each, is gone from the
    // disk: the same as remove() of each in turn, but each folder's children
    // are gone through once and the figures taken up each chain once, however
    // many entries went from it (remove() goes through the folder's children
    // for each entry: taking most of a large folder one by one is quadratic).
    // Entries in any order; ones below another, repeated or removed already
    // change nothing more.
    void remove_many(const std::vector<Index>& entries);
    // Whether `i`, or a folder above it, was removed.
    bool removed(Index i) const;

    // Bytes held by the arrays and the arena (their capacities).
    std::size_t memory_bytes() const;

private:
    friend class SpaceTreeBuilder;

    static constexpr std::uint8_t kKindMask = 0x07;
    static constexpr std::uint8_t kPartial = 0x08;
    static constexpr std::uint8_t kRemoved = 0x10;
    // During remove_many only: the entry's place among its siblings may have changed.
    static constexpr std::uint8_t kMoved = 0x20;
    static constexpr std::int64_t kNoTime = INT64_MIN;

    // A file's identity as the listing reported it, for counting hard links once.
    struct NameOfFile {
        FileIdentity identity;
        Index entry;
    };

    explicit SpaceTree(std::string root_path);

    // --- filling, by SpaceTreeBuilder: a parent before its children --------
    void reserve(std::size_t entries, std::size_t name_bytes);
    // The entry's own sizes and time (a folder's own listing, if any).
    Index add(Index parent, std::string_view name, Kind kind, std::uint64_t logical, std::uint64_t allocated,
              std::optional<FileTime> mtime);
    void set_kind(Index i, Kind kind);  // between folder kinds only
    void mark_partial(Index i) { state_[i] |= kPartial; }
    // A file whose other names may lie in the tree.
    void note_identity(Index i, const FileIdentity& identity) { identities_.push_back({identity, i}); }
    // Counts each file once, sums every figure up the tree and orders the
    // children; the tree is read-only (but for removals) from then on.
    void finish();
    void count_hard_links_once();
    void sum_up();
    void order_children();

    bool before(Index a, Index b) const;  // a's place among its siblings is before b's
    void reposition(Index i);             // back into order among its siblings after a change
    void detach(Index i);
    // Adds (or with `sign` -1, takes) a subtree's figures to every entry above `from`.
    void carry_up(Index from, std::uint64_t logical, std::uint64_t allocated, std::uint64_t files,
                  std::uint64_t folders, int sign);
    void recompute_partial(Index folder);
    // The names of hard-linked files inside a removed subtree leave their
    // groups; a file whose counted name went is counted under the next one.
    void hand_over_hard_links(Index removed_root);
    // The names for which `gone` holds leave their groups; a file whose
    // counted name went is counted under the next one, and `counted_again`
    // is told which that is, to carry its room up.
    template <class Gone, class Then>
    void drop_link_names(const Gone& gone, const Then& counted_again);

    // --- remove_many's steps ------------------------------------------------
    // What an entry's figures change by: signed, summed over all that went
    // from below it and what was handed over to a name below it.
    struct Change {
        std::int64_t logical = 0, allocated = 0, files = 0, folders = 0;
        bool partial_may_change = false;
    };
    using Changes = std::unordered_map<Index, Change>;
    // Of `entries`, those that go themselves: not removed already, not below another.
    std::vector<Index> topmost_of(const std::vector<Index>& entries) const;
    void hand_over_hard_links(Changes& changes);  // those of every removed entry
    // Applies the changes deepest first, each folder's to the one above it.
    void apply_up_the_chains(Changes& changes);
    // One pass over a folder's children: the removed leave, those marked
    // kMoved go back into order.
    void tidy_children(Index folder, std::vector<Index>& moved);

    bool inside(Index i, Index ancestor) const;

    std::string root_path_;
    std::string names_;
    std::vector<std::uint32_t> name_ends_;
    std::vector<Index> parents_;
    std::vector<std::uint64_t> logical_;
    std::vector<std::uint64_t> allocated_;
    // Windows' 100 ns steps since 1601 (FileTime::windows_ticks): every time a
    // Windows listing gives is kept whole, in the eight bytes that seconds
    // alone would take; kNoTime when unknown.
    std::vector<std::int64_t> newest_;
    std::vector<std::uint8_t> state_;
    std::vector<Index> slots_;          // a folder's row in the folder arrays; kNone for others
    // By folder row.
    std::vector<std::uint32_t> child_begin_;
    std::vector<std::uint32_t> child_count_;
    std::vector<std::uint32_t> files_;
    std::vector<std::uint32_t> folders_;
    std::vector<Index> order_;  // every folder's children, one range each

    // Files with several names: each group's names in tree order, the first
    // the one counted. Only such files are here.
    std::vector<std::vector<Index>> link_groups_;
    std::unordered_map<Index, std::uint32_t> link_group_of_;
    std::vector<NameOfFile> identities_;  // while building only
};

}  // namespace sorvane
