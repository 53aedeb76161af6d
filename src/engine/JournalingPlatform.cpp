/*
 * Wraps another PlatformServices and notes in a journal what the three removing calls,
 * empty_recycle_bin, remove_file and remove_directory, did. Each of them first looks at journal_:
 * when it is null, the call goes straight to inner_. Otherwise the inner call is made, its outcome
 * is written down, and its status is returned unchanged, so a caller sees the same result with or
 * without a journal. The remaining calls, clear_read_only among them, only forward and write
 * nothing.
 */
#include "JournalingPlatform.h"

#include "CleanJournal.h"

namespace sorvane {

// The inner platform is held by reference, so it must outlive this object. journal_ starts as
// null, so nothing is recorded until set_journal is called.
JournalingPlatform::JournalingPlatform(PlatformServices& inner) : inner_(inner) {}

Result<std::vector<std::string>> JournalingPlatform::list_drive_roots() { return inner_.list_drive_roots(); }
bool JournalingPlatform::drive_exists(const std::string& root) { return inner_.drive_exists(root); }
bool JournalingPlatform::drive_enumeration_available() { return inner_.drive_enumeration_available(); }
Result<bool> JournalingPlatform::is_elevated() { return inner_.is_elevated(); }
Status JournalingPlatform::set_dpi_awareness() { return inner_.set_dpi_awareness(); }
Result<DiskUsage> JournalingPlatform::query_disk_usage(const std::string& root) { return inner_.query_disk_usage(root); }
void JournalingPlatform::use_utf8_console() { inner_.use_utf8_console(); }
std::vector<std::string> JournalingPlatform::configuration_warnings() { return inner_.configuration_warnings(); }
bool JournalingPlatform::recycle_bin_available() { return inner_.recycle_bin_available(); }
Result<std::vector<RecycleBinItem>> JournalingPlatform::list_recycle_bin() { return inner_.list_recycle_bin(); }

Status JournalingPlatform::empty_recycle_bin()
{
    if (!journal_)
        return inner_.empty_recycle_bin();
    // The bin goes as a whole: its items are named from a listing taken
    // just before, the way the clean measures them.
    const auto items = inner_.list_recycle_bin();
    // The listing has to come before this call, since an emptied bin can no longer name its items.
    // If the listing failed, the emptying goes ahead all the same.
    const Status emptied = inner_.empty_recycle_bin();
    // A failure is written as one entry for the bin as a whole, with no item named.
    if (!emptied) {
        journal_->not_removed("回收站", emptied.error().text());
        return emptied;
    }
    if (items) {
        for (const RecycleBinItem& item : *items)
            journal_->removed_file(item.path, item.size);
    }
    return emptied;
}

Status JournalingPlatform::open_with_default_app(const std::string& native_path)
{
    return inner_.open_with_default_app(native_path);
}

std::optional<std::string> JournalingPlatform::environment_variable(const std::string& name)
{
    return inner_.environment_variable(name);
}

std::optional<std::string> JournalingPlatform::home_directory() { return inner_.home_directory(); }
std::string JournalingPlatform::system_temp_directory() { return inner_.system_temp_directory(); }
Result<std::string> JournalingPlatform::executable_directory() { return inner_.executable_directory(); }

Status JournalingPlatform::set_working_directory(const std::string& native_path)
{
    return inner_.set_working_directory(native_path);
}

Result<std::vector<DirEntry>> JournalingPlatform::list_directory(const std::string& path, bool with_details)
{
    return inner_.list_directory(path, with_details);
}

Result<FileInfo> JournalingPlatform::file_info(const std::string& path) { return inner_.file_info(path); }

Status JournalingPlatform::remove_file(const std::string& path)
{
    if (!journal_)
        return inner_.remove_file(path);
    // The size is read off the entry itself (a link is sized as the link)
    // right before it goes.
    const auto info = inner_.file_info(path);
    const Status removed = inner_.remove_file(path);
    // A failed file_info does not stop the removal: the entry then carries no size, rather than a
    // misleading 0. For a failed removal the error's message is preferred, and text() stands in
    // when that message is empty.
    if (removed)
        journal_->removed_file(path, info ? std::optional<std::uint64_t>(info->size) : std::nullopt);
    else
        journal_->not_removed(path, removed.error().message.empty() ? removed.error().text()
                                                                     : removed.error().message);
    return removed;
}

Status JournalingPlatform::remove_directory(const std::string& path)
{
    if (!journal_)
        return inner_.remove_directory(path);
    // Unlike remove_file, this reads no size beforehand: the journal entry for a folder takes only
    // its path.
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

Status JournalingPlatform::clear_read_only(const std::string& path) { return inner_.clear_read_only(path); }

}  // namespace sorvane
