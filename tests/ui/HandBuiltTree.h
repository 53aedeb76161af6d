#pragma once

#include "TreemapSource.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// A size tree made by hand for the treemap's tests: entries with a size of
// their own, folders whose size is their own plus their children's, and
// children kept largest first as the real tree keeps them.
class HandBuiltTree : public sorvane::TreemapSource {
public:
    HandBuiltTree() { nodes_.push_back(Node{}); }  // entry 0: the root folder

    Entry add(Entry parent, std::uint64_t own_size, std::string name = {})
    {
        const auto entry = static_cast<Entry>(nodes_.size());
        Node node;
        node.own = own_size;
        node.parent = parent;
        node.name = std::move(name);
        nodes_.push_back(node);
        nodes_[parent].children.push_back(entry);
        sorted_ = false;
        return entry;
    }
    // Files of these sizes, in one folder.
    std::vector<Entry> add_files(Entry parent, const std::vector<std::uint64_t>& sizes)
    {
        std::vector<Entry> made;
        for (std::uint64_t s : sizes)
            made.push_back(add(parent, s));
        return made;
    }

    std::uint64_t size(Entry e) const override
    {
        settle();
        return nodes_[e].total;
    }
    std::uint32_t child_count(Entry e) const override
    {
        settle();
        return static_cast<std::uint32_t>(nodes_[e].children.size());
    }
    Entry child(Entry e, std::uint32_t i) const override
    {
        settle();
        return nodes_[e].children[i];
    }
    Entry parent(Entry e) const { return nodes_[e].parent; }
    const std::string& name(Entry e) const { return nodes_[e].name; }
    std::size_t entry_count() const { return nodes_.size(); }

private:
    struct Node {
        std::uint64_t own = 0;
        std::uint64_t total = 0;
        Entry parent = 0;
        std::string name;
        std::vector<Entry> children;
    };

    // Totals and order are worked out once the tree is read.
    void settle() const
    {
        if (sorted_)
            return;
        for (std::size_t i = nodes_.size(); i-- > 0;) {
            Node& n = nodes_[i];
            n.total = n.own;
            for (Entry c : n.children)
                n.total += nodes_[c].total;  // children are made after their parent
        }
        for (Node& n : nodes_) {
            std::stable_sort(n.children.begin(), n.children.end(),
                             [this](Entry a, Entry b) { return nodes_[a].total > nodes_[b].total; });
        }
        sorted_ = true;
    }

    mutable std::vector<Node> nodes_;
    mutable bool sorted_ = false;
};
