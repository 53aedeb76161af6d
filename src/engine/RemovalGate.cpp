#include "RemovalGate.h"

#include "AppendFile.h"
#include "CleanJournal.h"
#include "ExclusionResolver.h"
#include "FileReader.h"
#include "ReadableFile.h"
#include "VolumeListing.h"

#include <algorithm>
#include <set>

namespace sorvane {

// The inner platform is held by reference and must outlive the gate.
RemovalGate::RemovalGate(PlatformServices& inner) : inner_(inner) {}

std::vector<std::string> RemovalGate::set_exclusions(const std::vector<std::string>& paths)
{
    ExclusionResolver::Outcome resolved = ExclusionResolver(inner_).resolve(paths);
    // The resolved spellings are what later checks compare with. The paths that named nothing on
    // disk are only reported back, after those that name something in the bin are dropped from the
    // report.
    exclusions_.assign(resolved.spellings);
    return not_in_the_bin(std::move(resolved.names_nothing));
}

std::vector<std::string> RemovalGate::not_in_the_bin(std::vector<std::string> paths)
{
    // When the bin is unavailable or cannot be listed, nothing can be ruled out, so the paths come
    // back as they were.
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
    // A path inside a deleted folder counts as found too: with "C:\Work" in the bin,
    // "C:\Work\a.txt" is covered and leaves the list.
    FoldedPathSet in_bin;
    in_bin.assign(places);
    paths.erase(std::remove_if(paths.begin(), paths.end(), [&in_bin](const std::string& p) { return in_bin.covers(p); }),
                paths.end());
    return paths;
}

bool RemovalGate::is_excluded(const std::string& path) const
{
    // The path is compared as given and is not resolved here; this relies on set_exclusions having
    // stored the resolved spellings.
    return exclusions_.covers(path);
}

bool RemovalGate::keeps_bin_item(const RecycleBinItem& item) const
{
    // An item goes whole or not at all: one that holds a kept path stays too.
    const auto kept = [this](const std::string& place) {
        return exclusions_.covers(place) || exclusions_.holds_below(place);
    };
    // Either place is enough to keep the item. With "C:\Work\a.txt" excluded, a deleted folder
    // that came from "C:\Work" stays because it holds that path, even if its place in the bin
    // matches nothing.
    return kept(item.path) || (item.original_path && kept(*item.original_path));
}

std::optional<SysError> RemovalGate::refusal(const std::string& path) const
{
    if (stopped()) {
        SysError e;
        e.path = path;
        e.message = "not attempted: the clean was stopped";
        e.not_attempted = true;
        return e;
    }
    return exclusion_refusal(path);
}

void RemovalGate::observe(Removed kind, const Status& outcome)
{
    if (observer_)
        observer_(kind, outcome.ok());
}

// Gives nullopt when the path may go, otherwise the error that the caller returns as its own
// status. The excluded flag lets callers tell a kept path from a removal that failed.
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
    if (stopped())
        return *refusal("回收站");
    RecycleBinFilter filter = may_go;
    if (!exclusions_.empty()) {
        filter = [this, may_go](const RecycleBinItem& item) {
            return !keeps_bin_item(item) && (!may_go || may_go(item));
        };
    }
    if (!journal_)
        return inner_.empty_recycle_bin(filter);
    const auto before = inner_.list_recycle_bin();
    auto emptied = inner_.empty_recycle_bin(filter);
    if (!emptied) {
        journal_->not_removed("回收站", emptied.error().text());
        return emptied;
    }
    journal_emptied_bin(before, *emptied, filter);
    return emptied;
}

namespace {

// Why a listing of the bins cannot tell which items went: it failed, or a
// bin could not be read (its items would look gone). Empty when it is whole.
std::optional<std::string> incomplete(const Result<RecycleBinListing>& listing)
{
    if (!listing)
        return listing.error().text();
    if (!listing->unreadable.empty())
        return listing->unreadable.front().text();
    return std::nullopt;
}

}  // namespace

void RemovalGate::journal_emptied_bin(const Result<RecycleBinListing>& before, const RecycleBinEmptying& emptied,
                                      const RecycleBinFilter& filter)
{
    // The bin says only how much went: its items are named from listings
    // taken just before and just after, and only when both are whole. An
    // item missing from a listing that failed has not gone for that; then
    // the system's own counts are written, and why no item is named.
    std::optional<std::string> why = incomplete(before);
    Result<RecycleBinListing> after = RecycleBinListing{};
    if (!why) {
        after = inner_.list_recycle_bin();
        why = incomplete(after);
    }
    if (why) {
        journal_->bin_emptied_unnamed(emptied.removed, emptied.removed_bytes, emptied.failed, *why);
        return;
    }
    std::set<std::string> still_there;
    for (const RecycleBinItem& item : after->items)
        still_there.insert(item.path);
    const std::string reason = emptied.error ? emptied.error->message : std::string("still in the bin");
    std::int64_t named = 0;
    std::uint64_t named_bytes = 0;
    for (const RecycleBinItem& item : before->items) {
        if (filter && !filter(item))
            continue;  // kept, as a kept file is: not touched, not journaled
        // The listings are compared by the place in the bin.
        if (still_there.count(item.path)) {
            journal_->bin_item_not_removed(item, reason);
        } else {
            journal_->removed_bin_item(item);
            ++named;
            named_bytes += item.size.value_or(0);
        }
    }
    // Items that reached the bin after the first listing and went with the
    // rest: counted as the system counted them, so that the journal adds up
    // to what the clean reports.
    if (emptied.removed > named)
        journal_->bin_emptied_unnamed(emptied.removed - named,
                                      emptied.removed_bytes > named_bytes ? emptied.removed_bytes - named_bytes : 0, 0,
                                      "清空时才进入回收站");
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

Status RemovalGate::journaled_removal(const std::string& path, bool to_bin)
{
    if (auto refused = refusal(path))
        return *refused;
    // The size is read off the entry itself (a link is sized as the link)
    // right before it goes.
    std::optional<std::uint64_t> size;
    if (journal_) {
        if (const auto info = inner_.file_info(path))
            size = info->size;
    }
    const Status removed = to_bin ? inner_.move_to_recycle_bin(path) : inner_.remove_file(path);
    if (journal_ && removed) {
        if (to_bin)
            journal_->moved_to_recycle_bin(path, size);
        else
            journal_->removed_file(path, size);
    } else if (journal_) {
        journal_->not_removed(path, removed.error().message.empty() ? removed.error().text()
                                                                     : removed.error().message);
    }
    observe(Removed::file, removed);
    return removed;
}

Status RemovalGate::remove_file(const std::string& path)
{
    return journaled_removal(path, false);
}

Status RemovalGate::remove_directory(const std::string& path)
{
    if (auto refused = refusal(path))
        return *refused;
    const Status removed = inner_.remove_directory(path);
    // A folder that still holds something is the system's answer to "remove
    // it if it is empty", which several cleans ask on purpose: not a failure.
    const bool not_empty = !removed && removed.error().directory_not_empty;
    if (journal_ && removed)
        journal_->removed_folder(path);
    else if (journal_ && !not_empty)
        journal_->not_removed(path, removed.error().message.empty() ? removed.error().text()
                                                                     : removed.error().message);
    if (!not_empty)
        observe(Removed::folder, removed);
    return removed;
}

Status RemovalGate::clear_read_only(const std::string& path)
{
    // A kept file is not even touched, nor is any once the clean is stopped.
    if (auto refused = refusal(path))
        return *refused;
    return inner_.clear_read_only(path);
}

Result<std::string> RemovalGate::resolve_location(const std::string& path) { return inner_.resolve_location(path); }
Result<std::string> RemovalGate::resolve_path(const std::string& path) { return inner_.resolve_path(path); }

bool RemovalGate::environment_variable_set(const std::string& name) { return inner_.environment_variable_set(name); }

std::optional<std::string> RemovalGate::windows_path_of(const std::string& host_path)
{
    return inner_.windows_path_of(host_path);
}

Result<std::unique_ptr<ReadableFile>> RemovalGate::open_for_reading(const std::string& path)
{
    return inner_.open_for_reading(path);
}

std::unique_ptr<FileReader> RemovalGate::file_reader()
{
    return inner_.file_reader();
}

Status RemovalGate::move_to_recycle_bin(const std::string& path)
{
    return journaled_removal(path, true);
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
