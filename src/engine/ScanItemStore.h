#pragma once

#include "CleanerRecords.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sorvane {

// The items one scan of a category counted, kept for the user to look
// through. A scan of a full drive can count a million files, so nothing is
// kept per item but a few numbers: names share one character buffer, and a
// folder's path is stored once for all the items inside it. Filled once on
// the scanning thread, then only read.
class ScanItemStore {
public:
    void add(const ScanItem& item);
    // Gives back what growing left unused, and the lookup table of folders.
    void finish();

    std::size_t size() const { return sizes_.size(); }
    bool empty() const { return sizes_.empty(); }

    // The last component, and the folder that holds it as a full path
    // ending in a backslash ("C:\Temp\", "C:\"); together they are the
    // item's path, exactly as the scan gave it.
    std::string_view name(std::size_t i) const;
    const std::string& folder(std::size_t i) const { return folders_[folder_of_[i]]; }
    std::uint32_t folder_index(std::size_t i) const { return folder_of_[i]; }
    std::size_t folder_count() const { return folders_.size(); }
    const std::string& folder_at(std::uint32_t index) const { return folders_[index]; }
    std::string path(std::size_t i) const;

    std::uint64_t bytes(std::size_t i) const { return sizes_[i]; }
    // When the item was modified; for an item of the recycle bin, when it was deleted.
    std::optional<FileTime> mtime(std::size_t i) const;
    bool is_folder(std::size_t i) const { return folder_flags_[i] != 0; }

private:
    std::uint32_t intern_folder(std::string_view folder);

    std::string names_;                        // every name, back to back
    std::vector<std::uint64_t> name_ends_;     // where each item's name ends in names_
    std::vector<std::uint32_t> folder_of_;
    std::vector<std::uint64_t> sizes_;
    std::vector<std::int64_t> mtime_seconds_;  // kNoTime when unknown
    std::vector<std::int32_t> mtime_nanos_;
    std::vector<std::uint8_t> folder_flags_;
    // A deque never moves its strings, so the views in the lookup table stay valid.
    std::deque<std::string> folders_;
    std::unordered_map<std::string_view, std::uint32_t> folder_ids_;
    std::uint32_t last_folder_ = 0;

    static constexpr std::int32_t kNoTime = -1;
};

}  // namespace sorvane
