#include "ScanItemStore.h"

namespace sorvane {

std::uint32_t ScanItemStore::intern_folder(std::string_view folder)
{
    // A scan hands out the items of one folder one after the other: most
    // lookups end here.
    if (!folders_.empty() && folders_[last_folder_] == folder)
        return last_folder_;
    const auto found = folder_ids_.find(folder);
    if (found != folder_ids_.end()) {
        last_folder_ = found->second;
        return last_folder_;
    }
    const auto id = static_cast<std::uint32_t>(folders_.size());
    folders_.emplace_back(folder);
    // The key must view the stored copy, not the argument, which points into the caller's item.
    folder_ids_.emplace(std::string_view(folders_.back()), id);
    last_folder_ = id;
    return id;
}

void ScanItemStore::add(const ScanItem& item)
{
    const std::size_t cut = item.path.find_last_of('\\');
    const std::size_t name_start = cut == std::string::npos ? 0 : cut + 1;
    folder_of_.push_back(intern_folder(std::string_view(item.path).substr(0, name_start)));
    names_.append(item.path, name_start, std::string::npos);
    name_ends_.push_back(names_.size());
    sizes_.push_back(item.size);
    // The nanoseconds carry the "unknown" mark: a real time never has them
    // negative. An item of the bin has no time of its own but the moment it
    // was deleted, which is what its list shows.
    const std::optional<FileTime>& time = item.mtime ? item.mtime : item.deleted;
    mtime_seconds_.push_back(time ? time->seconds : 0);
    mtime_nanos_.push_back(time ? time->nanoseconds : kNoTime);
    folder_flags_.push_back(item.folder ? 1 : 0);
}

void ScanItemStore::finish()
{
    // Call add no more after this: a folder seen earlier could be stored again under a second
    // index.
    folder_ids_ = {};
    names_.shrink_to_fit();
    name_ends_.shrink_to_fit();
    folder_of_.shrink_to_fit();
    sizes_.shrink_to_fit();
    mtime_seconds_.shrink_to_fit();
    mtime_nanos_.shrink_to_fit();
    folder_flags_.shrink_to_fit();
}

std::string_view ScanItemStore::name(std::size_t i) const
{
    // A name starts where the one before it ends: with ends 5 and 10, item 1 is the five
    // characters from 5.
    const std::uint64_t start = i == 0 ? 0 : name_ends_[i - 1];
    return std::string_view(names_).substr(start, name_ends_[i] - start);
}

std::string ScanItemStore::path(std::size_t i) const
{
    std::string p = folder(i);
    p += name(i);
    return p;
}

std::optional<FileTime> ScanItemStore::mtime(std::size_t i) const
{
    // Only the nanoseconds are tested, since the 0 seconds stored for an unknown time could also
    // be a real time.
    if (mtime_nanos_[i] == kNoTime)
        return std::nullopt;
    return FileTime{mtime_seconds_[i], mtime_nanos_[i]};
}

}  // namespace sorvane
