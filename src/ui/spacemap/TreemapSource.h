#pragma once

#include <cstdint>

namespace sorvane {

// What the treemap needs of a size tree: entries by index, each with its
// on-disk size and its children, largest first. The layout reads it from a
// worker thread while nothing changes it.
class TreemapSource {
public:
    using Entry = std::uint32_t;

    virtual ~TreemapSource() = default;

    // On-disk bytes of the entry and everything below it.
    virtual std::uint64_t size(Entry entry) const = 0;
    virtual std::uint32_t child_count(Entry entry) const = 0;
    // The children in descending size: the layout stops at the first one too
    // small to draw, and so leaves out all that follow.
    virtual Entry child(Entry entry, std::uint32_t position) const = 0;
    // All of them at once, child_count() in a row: one call a folder where
    // the layout would otherwise make one a child.
    virtual const Entry* children(Entry entry) const = 0;
};

}  // namespace sorvane
