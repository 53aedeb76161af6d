#pragma once

#include "SpaceMapFigures.h"
#include "SpaceMapFrame.h"
#include "SpaceMapTree.h"
#include "TreemapIndex.h"

#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

namespace sorvane {

// The work of one drawing of the map: the layout of a folder at a size, its
// shaded image with names, and the folder's figures (looked up, counted
// beforehand). Reads the tree only; runs on the map's worker (and in the bench).
class SpaceMapDrawing {
public:
    struct Request {
        TreemapSource::Entry root = 0;
        QSize size;
        bool tint_cleanable = false;
        bool with_names = true;
        // The tree's sizes as the layout reads them, made once per tree and
        // again after a removal (none: made for this drawing alone).
        std::shared_ptr<const TreemapIndex> index;
        // Per entry, made once per tree (see groups_of, CleanableMarker).
        std::shared_ptr<const std::vector<std::uint8_t>> groups;
        std::shared_ptr<const std::vector<std::uint8_t>> cleanable;
        // The legend's and the cleanable figure's sums (none: no figures).
        std::shared_ptr<const SpaceMapFigures> figures;
    };

    static SpaceMapFrame draw(const SpaceMapTree& tree, const Request& request);

    // Every entry's FileTypeGroups::Group: files by their name, everything
    // else as a folder's area.
    static std::vector<std::uint8_t> groups_of(const SpaceMapTree& tree);
};

}  // namespace sorvane
