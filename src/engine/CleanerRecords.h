#pragma once

#include <cstdint>
#include <optional>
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

// What a scan measured. `files` is filled by the large-file scan only.
struct ScanSummary {
    double size_mb = 0;
    std::int64_t count = 0;
    std::vector<LargeFileEntry> files;
};

// What a clean removed, and what it could not remove: `failed` counts the
// files and items it tried to remove that stayed, whatever the reason;
// `error` says why a category failed as a whole (nothing was cleaned).
struct CleanSummary {
    std::int64_t cleaned_count = 0;
    double cleaned_mb = 0;
    std::int64_t failed = 0;
    std::optional<std::string> error;
};

}  // namespace sorvane
