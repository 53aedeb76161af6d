#pragma once

#include "FileTypeGroups.h"
#include "TreemapLayout.h"

#include <QImage>

#include <array>
#include <cstdint>

namespace sorvane {

// One drawn state of the map, made on the worker and then only read on the
// GUI thread: the layout to ask what lies under a point, its image, and the
// figures of the folder it shows.
struct SpaceMapFrame {
    TreemapLayout layout;
    QImage image;
    TreemapSource::Entry root = 0;
    // On-disk bytes of the files below the root, by file type.
    std::array<std::uint64_t, FileTypeGroups::kCount> group_bytes{};
    // On-disk bytes of the files below the root that a category's clean takes.
    std::uint64_t cleanable_bytes = 0;
    bool cleanable_counted = false;  // drawn with the cleanable places known
    std::uint64_t total_bytes = 0;
};

}  // namespace sorvane
