#pragma once

#include "CleanerRecords.h"
#include "ScanItemStore.h"

#include <QMetaType>
#include <QString>

#include <memory>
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
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::CategoryResult)
