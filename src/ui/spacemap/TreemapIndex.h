#pragma once

#include "TreemapSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvane {

// The sizes and children of a whole tree in the order a layout reads them:
// each folder's children side by side, largest first, each with its size,
// and the folders' rows in the order a layout goes down (depth first, the
// largest first). A layout of any folder then reads memory nearly in order,
// where asking the tree would jump to a far place for each entry: most of
// a layout's time went there. Made once a tree, and again after a removal,
// on the map's worker; read-only from then on.
//
// Memory: 16 bytes a node and 4 an entry, plus 8 a folder that holds anything.
class TreemapIndex {
public:
    using Entry = TreemapSource::Entry;
    using Node = std::uint32_t;
    static constexpr Node kNone = 0xffffffffu;

    TreemapIndex() = default;

    // Every entry below `root` (and the root) that is a child of its folder now.
    static TreemapIndex build(const TreemapSource& source, Entry root);

    // The node of an entry; kNone for one the index does not hold (removed,
    // or not below the root).
    Node node_of(Entry entry) const { return entry < node_of_.size() ? node_of_[entry] : kNone; }
    Entry entry(Node n) const { return nodes_[n].entry; }
    std::uint64_t size(Node n) const { return nodes_[n].size; }
    std::uint32_t child_count(Node n) const
    {
        return nodes_[n].folder == kNone ? 0 : folders_[nodes_[n].folder].count;
    }
    // The children are child_count() nodes from this one on, largest first.
    Node first_child(Node n) const { return nodes_[n].folder == kNone ? kNone : folders_[nodes_[n].folder].first; }
    std::size_t node_count() const { return nodes_.size(); }

    std::size_t memory_bytes() const;

private:
    struct NodeData {
        std::uint64_t size;
        Entry entry;
        std::uint32_t folder;  // row in folders_, kNone for what holds nothing
    };
    struct Folder {
        Node first;
        std::uint32_t count;
    };

    std::vector<NodeData> nodes_;
    std::vector<Folder> folders_;
    std::vector<Node> node_of_;  // by entry
};

}  // namespace sorvane
