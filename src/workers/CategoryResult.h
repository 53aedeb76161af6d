#pragma once

#include "CleanerRecords.h"
#include "ScanItemStore.h"

#include <QMetaType>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sorvane {

// One category's share of a scan, as the window shows it.
struct CategoryResult {
    QString name;
    double size_mb = 0;
    qint64 count = 0;
    std::vector<LargeFileEntry> files;  // filled for large files only
    std::vector<DuplicateGroup> duplicate_groups;  // filled for duplicate files only
    // Every item the scan counted, for the review; shared, since the result
    // is copied on its way to the window. Null for duplicate files, whose
    // groups say more.
    std::shared_ptr<const ScanItemStore> items;
    // Each item's file, numbered across the whole scan (see DistinctFiles),
    // in the order of `items`; for duplicate files, of every copy of every
    // group, in the groups' order. Null where there are no items.
    std::shared_ptr<const std::vector<std::uint32_t>> file_numbers;
    // The drive roots the category's scan looked at, sorted.
    std::vector<std::string> drives;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::CategoryResult)
