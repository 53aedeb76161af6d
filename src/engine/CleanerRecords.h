#pragma once

#include "DuplicateGroup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane {

// A file found by the large-file scan.
struct LargeFileEntry {
    std::string path;      // full path
    double size_mb = 0;
    std::string modified;  // local time, "%Y-%m-%d %H:%M:%S"
    std::string name;      // file name only
    std::string drive;     // the drive root that was being scanned
};

// What a scan measured. `files` is filled by the large-file scan only,
// `duplicate_groups` by the duplicate-file scan only.
struct ScanSummary {
    double size_mb = 0;
    std::int64_t count = 0;
    std::vector<LargeFileEntry> files;
    std::vector<DuplicateGroup> duplicate_groups;
};

// What a clean removed. `failed` counts permission refusals and is filled by
// the temporary-files clean only.
struct CleanSummary {
    std::int64_t cleaned_count = 0;
    double cleaned_mb = 0;
    std::int64_t failed = 0;
};

}  // namespace sorvane
