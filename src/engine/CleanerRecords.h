#pragma once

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

// What a scan measured. `files` is filled by the large-file scan only.
struct ScanSummary {
    double size_mb = 0;
    std::int64_t count = 0;
    std::vector<LargeFileEntry> files;
};

// What a clean removed. `failed` counts what could not be removed: permission
// refusals in the temporary-files clean, every refusal in the cleans of
// software caches, memory dumps and empty folders (which count folders).
struct CleanSummary {
    std::int64_t cleaned_count = 0;
    double cleaned_mb = 0;
    std::int64_t failed = 0;
    // Programs whose files the clean left alone because they were running
    // ("Chrome"), in the order the clean met them.
    std::vector<std::string> skipped;
};

}  // namespace sorvane
