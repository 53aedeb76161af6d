#include "RemovalGate.h"

#include "CleanJournal.h"
#include "ReadableFile.h"
#include "WindowsPath.h"

#include <set>

namespace sorvane {

namespace {

// "C:\Keep" and "c:\keep\" both become "c:\keep\": a prefix that matches the
// folder itself (with a backslash added) and everything below it.
std::string exclusion_prefix(const std::string& path)
{
    std::string p = WindowsPath::ascii_lower(path);
    if (p.empty() || p.back() != '\\')
        p += '\\';
    return p;
}

}  // namespace

RemovalGate::RemovalGate(PlatformServices& inner) : inner_(inner) {}

void RemovalGate::set_exclusions(std::vector<std::string> paths)
{
    exclusions_.clear();
    exclusion_text_.clear();
    // Reserved up front: the set holds views into these strings, which must never move.
    exclusion_text_.reserve(paths.size());
    for (const std::string& p : paths) {
        if (p.empty())
            continue;
        exclusion_text_.push_back(exclusion_prefix(p));
        exclusions_.insert(exclusion_text_.back());
    }
}

bool RemovalGate::is_excluded(const std::string& path) const
{
    if (exclusions_.empty())
        return false;
    // A review can untick a million items: each removal looks up its own
    // path and each folder above it, never the whole list.
    const std::string candidate = exclusion_prefix(path);
    const std::string_view view(candidate);
    for (std::size_t cut = view.find('\\'); cut != std::string_view::npos; cut = view.find('\\', cut + 1)) {
        if (exclusions_.count(view.substr(0, cut + 1)) != 0)
            return true;
    }
    return false;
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
std::vector<std::string> RemovalGate::configuration_warnings() { return inner_.configuration_warnings(); }
bool RemovalGate::recycle_bin_available() { return inner_.recycle_bin_available(); }
Result<RecycleBinListing> RemovalGate::list_recycle_bin() { return inner_.list_recycle_bin(); }

Result<RecycleBinEmptying> RemovalGate::empty_recycle_bin()
{
    if (!journal_)
        return inner_.empty_recycle_bin();
    // The bin goes as a whole and says only how much went: its items are
    // named from listings taken just before and just after.
    const auto before = inner_.list_recycle_bin();
    auto emptied = inner_.empty_recycle_bin();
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
Result<std::string> RemovalGate::executable_directory() { return inner_.executable_directory(); }

Status RemovalGate::set_working_directory(const std::string& native_path)
{
    return inner_.set_working_directory(native_path);
}

Result<std::vector<DirEntry>> RemovalGate::list_directory(const std::string& path, bool with_details)
{
    return inner_.list_directory(path, with_details);
}

Result<FileInfo> RemovalGate::file_info(const std::string& path) { return inner_.file_info(path); }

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

}  // namespace sorvane
