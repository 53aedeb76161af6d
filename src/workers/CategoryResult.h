#pragma once

#include "CleanerRecords.h"

#include <QMetaType>
#include <QString>

#include <vector>

namespace sorvane {

// One category's share of a scan, as the window shows it.
struct CategoryResult {
    QString name;
    double size_mb = 0;
    qint64 count = 0;
    std::vector<LargeFileEntry> files;  // filled for large files only
    std::vector<DuplicateGroup> duplicate_groups;  // filled for duplicate files only
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::CategoryResult)
