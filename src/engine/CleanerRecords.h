#pragma once

#include "FileTime.h"
#include "DuplicateGroup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// A file found by the large-file scan.
struct LargeFileEntry {
    std::string path;      // full path
    double size_mb = 0;
    std::string modified;  // local time, "%Y-%m-%d %H:%M:%S", or kUnknownTime
    std::string name;      // file name only
    std::string drive;     // the drive root that was being scanned
    // Its content is (partly) in the cloud or in offline storage: `size_mb`
    // counts only what lies on this disk, less than the length it shows.
    bool content_remote = false;

    // `modified` of a date the system cannot show as a local time.
    static constexpr const char* kUnknownTime = "时间未知";
};

// What a scan measured. `files` is filled by the large-file scan only,
// `duplicate_groups` by the duplicate-file scan only.
struct ScanSummary {
    double size_mb = 0;
    std::int64_t count = 0;
    std::vector<LargeFileEntry> files;
    std::vector<DuplicateGroup> duplicate_groups;
};

// One thing a scan counted: a file, or for the empty-folder scan a folder.
// Handed out one at a time, only to a caller that asked for them, so that a
// plain scan keeps nothing.
struct ScanItem {
    std::string path;                      // Windows form
    std::uint64_t size = 0;                // bytes, as counted by the scan
    std::optional<FileTime> mtime;  // unknown for what the bin reports
    bool folder = false;
    // Where the listing gave it: two items of one identity are one file,
    // whatever their paths (hard links).
    std::optional<FileIdentity> identity = std::nullopt;
    // For an item of the recycle bin, when it was deleted, where the bin says so.
    std::optional<FileTime> deleted = std::nullopt;
};

// What a clean removed, and what it could not remove: `failed` counts the
// files and items it tried to remove that stayed, whatever the reason (the
// cleans of empty folders count folders); `error` says why a category failed
// as a whole (nothing was cleaned).
struct CleanSummary {
    std::int64_t cleaned_count = 0;
    double cleaned_mb = 0;
    std::int64_t failed = 0;
    std::optional<std::string> error;
    // Programs whose files the clean left alone because they were running
    // ("Chrome"), in the order the clean met them.
    std::vector<std::string> skipped;
};

}  // namespace sorvane
