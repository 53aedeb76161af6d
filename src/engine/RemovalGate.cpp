#include "RemovalGate.h"

#include "AppendFile.h"
#include "CleanJournal.h"
#include "ExclusionResolver.h"
#include "ReadableFile.h"
#include "VolumeListing.h"

#include <algorithm>
#include <set>

namespace sorvane {

RemovalGate::RemovalGate(PlatformServices& inner) : inner_(inner) {}

std::vector<std::string> RemovalGate::set_exclusions(const std::vector<std::string>& paths)
{
    ExclusionResolver::Outcome resolved = ExclusionResolver(inner_).resolve(paths);
    exclusions_.assign(resolved.spellings);
    return not_in_the_bin(std::move(resolved.names_nothing));
}

std::vector<std::string> RemovalGate::not_in_the_bin(std::vector<std::string> paths)
{
    if (paths.empty() || !inner_.recycle_bin_available())
        return paths;
    const auto listing = inner_.list_recycle_bin();
    if (!listing)
        return paths;
    // A deleted file is named by where it was: that names an item of the bin.
    std::vector<std::string> places;
    for (const RecycleBinItem& item : listing->items) {
        places.push_back(item.path);
        if (item.original_path)
            places.push_back(*item.original_path);
    }
    FoldedPathSet in_bin;
    in_bin.assign(places);
    paths.erase(std::remove_if(paths.begin(), paths.end(), [&in_bin](const std::string& p) { return in_bin.covers(p); }),
                paths.end());
    return paths;
}

bool RemovalGate::is_excluded(const std::string& path) const
{
    return exclusions_.covers(path);
}

bool RemovalGate::keeps_bin_item(const RecycleBinItem& item) const
{
    // An item goes whole or not at all: one that holds a kept path stays too.
    const auto kept = [this](const std::string& place) {
        return exclusions_.covers(place) || exclusions_.holds_below(place);
    };
    return kept(item.path) || (item.original_path && kept(*item.original_path));
}

std::optional<SysError> RemovalGate::exclusion_refusal(const std::string& path) const
{
    if (!is_excluded(path))
        return std::nullopt;
    SysError e;
    e.path = path;
    e.message = "kept: excluded from the clean";
    e.excluded = true;
    return e;
}

Result<std::vector<std::string>> RemovalGate::list_drive_roots() { return inner_.list_drive_roots(); }
bool RemovalGate::drive_exists(const std::string& root) { return inner_.drive_exists(root); }
bool RemovalGate::drive_enumeration_available() { return inner_.drive_enumeration_available(); }
Result<bool> RemovalGate::is_elevated() { return inner_.is_elevated(); }
Status RemovalGate::set_dpi_awareness() { return inner_.set_dpi_awareness(); }
Result<DiskUsage> RemovalGate::query_disk_usage(const std::string& root) { return inner_.query_disk_usage(root); }
void RemovalGate::use_utf8_console() { inner_.use_utf8_console(); }
std::vector<std::string> RemovalGate::fonts_without_outlines() { return inner_.fonts_without_outlines(); }
std::vector<std::string> RemovalGate::configuration_warnings() { return inner_.configuration_warnings(); }
bool RemovalGate::recycle_bin_available() { return inner_.recycle_bin_available(); }
Result<RecycleBinListing> RemovalGate::list_recycle_bin() { return inner_.list_recycle_bin(); }

Result<RecycleBinEmptying> RemovalGate::empty_recycle_bin(const RecycleBinFilter& may_go)
{
    RecycleBinFilter filter = may_go;
    if (!exclusions_.empty()) {
        filter = [this, may_go](const RecycleBinItem& item) {
            return !keeps_bin_item(item) && (!may_go || may_go(item));
        };
    }
    if (!journal_)
        return inner_.empty_recycle_bin(filter);
    // The bin says only how much went: its items are named from listings
    // taken just before and just after.
    const auto before = inner_.list_recycle_bin();
    auto emptied = inner_.empty_recycle_bin(filter);
    if (!emptied) {
        journal_->not_removed("回收站", emptied.error().text());
        return emptied;
    }
    if (!before)
        return emptied;
    const auto after = inner_.list_recycle_bin();
    std::set<std::string> still_there;
    if (after) {
        for (const RecycleBinItem& item : after->items)
            still_there.insert(item.path);
    }
    const std::string reason = emptied->error ? emptied->error->message : std::string("still in the bin");
    for (const RecycleBinItem& item : before->items) {
        if (filter && !filter(item))
            continue;  // kept, as a kept file is: not touched, not journaled
        // Named where it was before it was deleted, the name its owner will
        // search for; the listings are compared by the place in the bin.
        const std::string& shown = item.original_path ? *item.original_path : item.path;
        if (still_there.count(item.path))
            journal_->not_removed(shown, reason);
        else
            journal_->removed_file(shown, item.size);
    }
    return emptied;
}

std::vector<std::string> RemovalGate::recycle_bin_folders() { return inner_.recycle_bin_folders(); }
Result<std::vector<std::string>> RemovalGate::running_programs() { return inner_.running_programs(); }

Status RemovalGate::open_with_default_app(const std::string& native_path)
{
    return inner_.open_with_default_app(native_path);
}

Status RemovalGate::show_in_folder(const std::string& path) { return inner_.show_in_folder(path); }

std::optional<std::string> RemovalGate::environment_variable(const std::string& name)
{
    return inner_.environment_variable(name);
}

std::optional<std::string> RemovalGate::home_directory() { return inner_.home_directory(); }
std::string RemovalGate::system_temp_directory() { return inner_.system_temp_directory(); }
KnownFolders RemovalGate::known_folders() { return inner_.known_folders(); }
Result<std::string> RemovalGate::executable_directory() { return inner_.executable_directory(); }

Status RemovalGate::set_working_directory(const std::string& native_path)
{
    return inner_.set_working_directory(native_path);
}

Result<std::string> RemovalGate::user_data_directory() { return inner_.user_data_directory(); }

Status RemovalGate::create_directories(const std::string& native_path)
{
    return inner_.create_directories(native_path);
}

Result<std::vector<DirEntry>> RemovalGate::list_directory(const std::string& path, bool with_details)
{
    return inner_.list_directory(path, with_details);
}

Result<FileInfo> RemovalGate::file_info(const std::string& path) { return inner_.file_info(path); }
Result<std::uint64_t> RemovalGate::bytes_on_disk(const std::string& path) { return inner_.bytes_on_disk(path); }

Status RemovalGate::remove_file(const std::string& path)
{
    if (auto kept = exclusion_refusal(path))
        return *kept;
    if (!journal_)
        return inner_.remove_file(path);
    // The size is read off the entry itself (a link is sized as the link)
    // right before it goes.
    const auto info = inner_.file_info(path);
    const Status removed = inner_.remove_file(path);
    if (removed)
        journal_->removed_file(path, info ? std::optional<std::uint64_t>(info->size) : std::nullopt);
    else
        journal_->not_removed(path, removed.error().message.empty() ? removed.error().text()
                                                                     : removed.error().message);
    return removed;
}

Status RemovalGate::remove_directory(const std::string& path)
{
    if (auto kept = exclusion_refusal(path))
        return *kept;
    if (!journal_)
        return inner_.remove_directory(path);
    const Status removed = inner_.remove_directory(path);
    if (removed)
        journal_->removed_folder(path);
    else if (!removed.error().directory_not_empty)
        journal_->not_removed(path, removed.error().message.empty() ? removed.error().text()
                                                                     : removed.error().message);
    // A folder that still holds something is the system's answer to "remove
    // it if it is empty", which several cleans ask on purpose: not a failure.
    return removed;
}

Status RemovalGate::clear_read_only(const std::string& path)
{
    // A kept file is not even touched.
    if (auto kept = exclusion_refusal(path))
        return *kept;
    return inner_.clear_read_only(path);
}

Result<std::string> RemovalGate::resolve_location(const std::string& path) { return inner_.resolve_location(path); }
Result<std::string> RemovalGate::resolve_path(const std::string& path) { return inner_.resolve_path(path); }

bool RemovalGate::environment_variable_set(const std::string& name) { return inner_.environment_variable_set(name); }

Result<std::unique_ptr<ReadableFile>> RemovalGate::open_for_reading(const std::string& path)
{
    return inner_.open_for_reading(path);
}

Status RemovalGate::move_to_recycle_bin(const std::string& path)
{
    if (auto kept = exclusion_refusal(path))
        return *kept;
    if (!journal_)
        return inner_.move_to_recycle_bin(path);
    const auto info = inner_.file_info(path);
    const Status moved = inner_.move_to_recycle_bin(path);
    if (moved)
        journal_->moved_to_recycle_bin(path, info ? std::optional<std::uint64_t>(info->size) : std::nullopt);
    else
        journal_->not_removed(path, moved.error().message.empty() ? moved.error().text() : moved.error().message);
    return moved;
}

Result<std::unique_ptr<AppendFile>> RemovalGate::open_append_file(const std::string& native_folder,
                                                                 const std::string& name)
{
    return inner_.open_append_file(native_folder, name);
}

WholeDriveListing RemovalGate::list_whole_drive(const std::string& root, const std::atomic<bool>* cancel)
{
    return inner_.list_whole_drive(root, cancel);
}

}  // namespace sorvane
