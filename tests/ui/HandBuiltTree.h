/*
 * Gives tests a size tree they can build entry by entry, held in one flat vector where an entry is
 * its index and the root is 0. Changes that affect the figures only touch own values and child
 * lists and clear settled_. The next read of a derived figure or of the children goes through
 * node(), which lets settle() work out totals and order first. A parent must exist before its
 * children, since settle() relies on children having higher indexes. Removal never erases a node,
 * so an Entry keeps its meaning for the life of the tree.
 */
#pragma once

#include "SpaceMapTree.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A size tree made by hand for the space map's tests: entries with sizes of
// their own, folders whose figures are their own plus their children's,
// children kept largest first, and removals that leave every figure above
// them as the real tree does.
class HandBuiltTree : public sorvane::SpaceMapTree {
public:
    explicit HandBuiltTree(std::string root_path = "C:\\")
    {
        Node root;
        root.name = std::move(root_path);
        root.kind = Kind::Folder;
        nodes_.push_back(root);
    }

    // A file (or, with `kind`, anything else) of `own_size` bytes on disk.
    Entry add(Entry parent, std::uint64_t own_size, std::string name = {}, Kind kind = Kind::File)
    {
        // The index is taken before the push, so it is the new node's own. An unnamed entry is
        // called f plus that index, so the first one in a new tree is f1.
        const auto entry = static_cast<Entry>(nodes_.size());
        Node node;
        node.own = own_size;
        node.own_logical = own_size;
        node.parent = parent;
        node.name = name.empty() ? "f" + std::to_string(entry) : std::move(name);
        node.kind = kind;
        nodes_.push_back(node);
        nodes_[parent].children.push_back(entry);
        // A file that is given a child becomes a folder: its own bytes stay in its total, but it
        // no longer counts as a file.
        if (nodes_[parent].kind == Kind::File)
            nodes_[parent].kind = Kind::Folder;
        settled_ = false;
        return entry;
    }
    Entry add_folder(Entry parent, std::string name) { return add(parent, 0, std::move(name), Kind::Folder); }
    std::vector<Entry> add_files(Entry parent, const std::vector<std::uint64_t>& sizes)
    {
        std::vector<Entry> made;
        for (std::uint64_t s : sizes)
            made.push_back(add(parent, s));
        return made;
    }
    void set_logical(Entry e, std::uint64_t bytes) { nodes_[e].own_logical = bytes; settled_ = false; }
    // Times are not rolled up into parents, so the tree stays settled.
    void set_modified(Entry e, sorvane::FileTime t) { nodes_[e].mtime = t; }
    void set_partial(Entry e) { nodes_[e].partial_own = true; settled_ = false; }
    int remove_calls() const { return remove_calls_; }

    // --- TreemapSource ---------------------------------------------------------
    std::uint64_t size(Entry e) const override { return node(e).total; }
    std::uint32_t child_count(Entry e) const override { return static_cast<std::uint32_t>(node(e).children.size()); }
    Entry child(Entry e, std::uint32_t i) const override { return node(e).children[i]; }
    // Use the pointer at once: a later add, removal or settling can move or reorder what it points
    // to.
    const Entry* children(Entry e) const override { return node(e).children.data(); }

    // --- SpaceMapTree --------------------------------------------------------------
    std::size_t entry_count() const override { return nodes_.size(); }
    Entry root() const override { return 0; }
    bool has_parent(Entry e) const override { return e != 0; }
    Entry parent(Entry e) const override { return nodes_[e].parent; }
    std::string name(Entry e) const override { return nodes_[e].name; }
    std::string path(Entry e) const override
    {
        if (e == 0)
            return nodes_[0].name;
        const std::string up = path(nodes_[e].parent);
        return up + (up.back() == '\\' ? "" : "\\") + nodes_[e].name;
    }
    Kind kind(Entry e) const override { return nodes_[e].kind; }
    std::uint64_t logical_size(Entry e) const override { return node(e).total_logical; }
    std::uint64_t file_count(Entry e) const override { return node(e).files; }
    bool partial(Entry e) const override { return node(e).partial; }
    sorvane::FileTime modified(Entry e) const override { return nodes_[e].mtime; }
    bool removed(Entry e) const override
    {
        // Only the entry named in a removal carries the flag; the walk up is what makes everything
        // below it count as removed.
        for (;; e = nodes_[e].parent) {
            if (nodes_[e].removed)
                return true;
            if (e == 0)
                return false;
        }
    }
    void remove_many(const std::vector<Entry>& entries) override
    {
        // Counts calls and not entries, so a batch of many, or an empty one, adds one.
        ++remove_calls_;
        for (Entry e : entries) {
            // Skips the root, repeats and entries below one already removed. Whatever passes is
            // still in its parent's list, so find() below always has a match.
            if (e == 0 || removed(e))
                continue;
            nodes_[e].removed = true;
            auto& siblings = nodes_[nodes_[e].parent].children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), e));
            settled_ = false;
        }
    }

private:
    struct Node {
        std::uint64_t own = 0;
        std::uint64_t own_logical = 0;
        std::uint64_t total = 0;
        std::uint64_t total_logical = 0;
        std::uint64_t files = 0;
        Entry parent = 0;
        std::string name;
        Kind kind = Kind::File;
        sorvane::FileTime mtime;
        bool partial_own = false;
        bool partial = false;
        bool removed = false;
        std::vector<Entry> children;
    };

    const Node& node(Entry e) const
    {
        settle();
        return nodes_[e];
    }
    // Totals and order are worked out when the tree is read after a change.
    void settle() const
    {
        if (settled_)
            return;
        // Last index first, so each child's total is final before its parent adds it: a folder at
        // 1 with files of 5 and 7 bytes at 2 and 3 gets 12, then the root adds that 12.
        for (std::size_t i = nodes_.size(); i-- > 0;) {
            Node& n = nodes_[i];
            n.total = n.own;
            n.total_logical = n.own_logical;
            n.files = n.kind == Kind::File ? 1 : 0;
            n.partial = n.partial_own;
            for (Entry c : n.children) {  // children are made after their parent
                n.total += nodes_[c].total;
                n.total_logical += nodes_[c].total_logical;
                n.files += nodes_[c].files;
                n.partial = n.partial || nodes_[c].partial;
            }
        }
        for (Node& n : nodes_) {
            // Sorting needs the final totals, hence the second pass. Equal sizes keep their
            // present order.
            std::stable_sort(n.children.begin(), n.children.end(),
                             [this](Entry a, Entry b) { return nodes_[a].total > nodes_[b].total; });
        }
        settled_ = true;
    }

    // Mutable because const readers settle the tree on demand.
    mutable std::vector<Node> nodes_;
    mutable bool settled_ = false;
    int remove_calls_ = 0;
};
