#include "TreemapIndex.h"

#include <algorithm>

namespace sorvane {

TreemapIndex TreemapIndex::build(const TreemapSource& source, Entry root)
{
    TreemapIndex index;
    index.nodes_.push_back(NodeData{source.size(root), root, kNone});
    // Depth first, the largest child first, as a layout goes: a folder's
    // children are placed when the folder is reached, so the rows of the
    // folders a layout meets one after another lie one after another.
    struct Pending {
        Node node;
        std::uint32_t count;  // its children: asked once, when it was placed
    };
    std::vector<Pending> stack{{0, source.child_count(root)}};
    Entry last_entry = root;
    while (!stack.empty()) {
        const auto [n, count] = stack.back();
        stack.pop_back();
        if (count == 0)
            continue;
        const auto first = static_cast<Node>(index.nodes_.size());
        const Entry* children = source.children(index.nodes_[n].entry);
        for (std::uint32_t i = 0; i < count; ++i) {
            index.nodes_.push_back(NodeData{source.size(children[i]), children[i], kNone});
            last_entry = std::max(last_entry, children[i]);
        }
        index.nodes_[n].folder = static_cast<std::uint32_t>(index.folders_.size());
        index.folders_.push_back(Folder{first, count});
        for (std::uint32_t i = count; i-- > 0;) {
            if (const std::uint32_t below = source.child_count(children[i]))
                stack.push_back(Pending{first + i, below});
        }
    }
    index.node_of_.assign(std::size_t(last_entry) + 1, kNone);
    for (Node n = 0; n < index.nodes_.size(); ++n)
        index.node_of_[index.nodes_[n].entry] = n;
    index.nodes_.shrink_to_fit();
    index.folders_.shrink_to_fit();
    return index;
}

std::size_t TreemapIndex::memory_bytes() const
{
    return nodes_.capacity() * sizeof(NodeData) + folders_.capacity() * sizeof(Folder) +
           node_of_.capacity() * sizeof(Node);
}

}  // namespace sorvane
