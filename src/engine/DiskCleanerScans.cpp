/*
 * Measures how much each cleaning category holds and removes nothing. A scan names its locations,
 * measure_tree or measure_direct resolves each to a real folder and walks or lists it, and every
 * file that passes the filter goes to both the Tally and item_sink_, so the total and the reported
 * items agree. scan_summary then turns the Tally into the result. A folder that does not resolve
 * adds nothing, whereas a failed direct listing, or a failed listing of the Users folder, fails
 * the whole scan. Most locations are spelled out here and again in cleaned_places, so a change to
 * one needs the other.
 */
#include "DiskCleaner.h"

#include "DirectoryWalk.h"
#include "WallClock.h"
#include "WindowsPath.h"

#include <algorithm>

namespace sorvane {

namespace {

// Exact-text de-duplication that keeps the first occurrence: the same folder
// under two spellings (a short 8.3 name) stays twice, as the category defines.
std::vector<std::string> without_duplicates(const std::vector<std::string>& paths)
{
    // Searches the whole output for each path, which is quadratic but keeps the order of the
    // input; the lists are a few fixed folders plus one per user profile.
    std::vector<std::string> out;
    for (const std::string& p : paths) {
        if (std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
    }
    return out;
}

}  // namespace

// --- filters -------------------------------------------------------------------

bool DiskCleaner::is_prefetch_file(const DirEntry& entry)
{
    return WindowsPath::ends_with(entry.name, ".pf");
}

// Either test is enough: "iconcache_32.db" passes by its ending, "ThumbCache_96.tmp" by the text
// inside its lowered name. The first test takes any .db file in the folder, whatever it is called.
bool DiskCleaner::is_thumbnail_cache(const DirEntry& entry)
{
    return WindowsPath::ends_with(entry.name, ".db") ||
           WindowsPath::ascii_lower(entry.name).find("thumbcache") != std::string::npos;
}

bool DiskCleaner::is_log_file(const DirEntry& entry)
{
    return WindowsPath::ends_with(entry.name, ".evtx") || WindowsPath::ends_with(entry.name, ".log");
}

// The clock is read once, here, and the cutoff is captured by value, so one filter judges all its
// files against the same moment however long the walk takes.
DiskCleaner::FileFilter DiskCleaner::older_than_thirty_days() const
{
    const auto now_local = WallClock::local_naive(WallClock::from_time_point(clock_()));
    if (!now_local) {
        // Without a readable "now" no file can be shown to be old enough.
        return [](const DirEntry&) { return false; };
    }
    // Both sides are local wall-clock times. With now at 31 March 12:00 the cutoff is 1 March
    // 12:00, and a file modified exactly then is not yet old enough, since the comparison is
    // strict.
    const FileTime cutoff{now_local->seconds - 30 * WallClock::kSecondsPerDay, now_local->nanoseconds};
    return [cutoff](const DirEntry& entry) {
        if (!entry.stat_ok)
            return false;  // the time is unknown: the file is left alone
        // A time that has no local form counts as unknown too, and the file is not taken.
        const auto modified = WallClock::local_naive(entry.mtime);
        return modified && *modified < cutoff;
    };
}

// --- measuring -------------------------------------------------------------------

void DiskCleaner::emit_item(const std::string& dir_path, const DirEntry& file)
{
    // The path is joined only when a sink is set, so a scan without one builds no strings. An
    // unknown identity is passed as nullopt, because a default value would look like the identity
    // of a real file.
    if (item_sink_)
        item_sink_(ScanItem{WindowsPath::join(dir_path, file.name), file.size, file.mtime, false,
                            file.identity_known ? std::optional<FileIdentity>(file.identity) : std::nullopt});
}

void DiskCleaner::emit_item(ScanItem item)
{
    if (item_sink_)
        item_sink_(item);
}

// Measures a folder and everything the walk reaches below it. A null filter takes every file.
// Returns no status, so a location that does not resolve looks the same as an empty one to the
// caller.
void DiskCleaner::measure_tree(const std::optional<std::string>& location, WalkOrder order, const FileFilter& filter,
                               Tally& tally)
{
    const auto folder = resolve_directory(location);
    if (!folder)
        return;
    DirectoryWalk walk(platform_, true, DirectoryWalk::hardware_threads());
    const DirectoryWalk::Visitor visit = [&](DirectoryWalk::Directory& dir) {
        for (const DirEntry& file : dir.files) {
            // Without a successful stat the size is unknown, so the file is neither counted nor
            // reported, and the filter is not asked.
            if (file.stat_ok && (!filter || filter(file))) {
                tally.add(file.size);
                emit_item(dir.path, file);
            }
        }
        return true;
    };
    // The order changes only the sequence in which items reach the sink, not which files pass the
    // filter.
    if (order == WalkOrder::TopDown)
        walk.top_down(*folder, visit);
    else
        walk.bottom_up(*folder, visit);
}

// Measures only the files directly in the folder; its subfolders are ignored. Unlike measure_tree
// it calls the filter without testing it, so callers must pass one that is not null.
Status DiskCleaner::measure_direct(const std::optional<std::string>& location, const FileFilter& filter, Tally& tally)
{
    const auto folder = resolve_directory(location);
    // A folder that is not there is success with nothing in it; only a folder that exists but
    // cannot be listed is an error.
    if (!folder)
        return {};
    DirectoryWalk walk(platform_, true);
    auto dir = walk.list(*folder);
    if (!dir)
        return dir.error();
    for (const DirEntry& file : dir->files) {
        if (file.stat_ok && filter(file)) {
            tally.add(file.size);
            emit_item(dir->path, file);
        }
    }
    return {};
}

// --- the scans -------------------------------------------------------------------

Result<std::vector<std::string>> DiskCleaner::temp_scan_locations(const std::string& drive)
{
    // Gathered in order: the drive's fixed folders, then TEMP and TMP wherever they point, then
    // the users' own folders. The order matters because the de-duplication at the end keeps the
    // first of equal paths.
    std::vector<std::string> locations;
    const bool system = is_system_drive(drive);
    if (system) {
        locations.push_back(WindowsPath::join(drive, "Windows\\Temp"));
        locations.push_back(WindowsPath::join(drive, "Users\\Default\\AppData\\Local\\Temp"));
    } else {
        locations.push_back(WindowsPath::join(drive, "Temp"));
    }

    // The system's temporary folder stands in for a variable that is not
    // there at all; one set to nothing adds no location.
    const auto value_or_system_temp = [this](const char* name) -> std::string {
        if (const auto value = platform_.environment_variable(name))
            return *value;
        return platform_.environment_variable_set(name) ? std::string() : platform_.system_temp_directory();
    };
    const std::string temp = value_or_system_temp("TEMP");
    const std::string tmp = value_or_system_temp("TMP");
    if (!temp.empty())
        locations.push_back(temp);
    // Catches only identical text; two values that become equal once normalized are merged at the
    // end.
    if (!tmp.empty() && tmp != temp)
        locations.push_back(tmp);

    const std::string users = WindowsPath::join(drive, "Users");
    // A drive without a Users folder is skipped quietly, but one whose Users folder cannot be
    // listed fails the scan, as the total would lack whole profiles.
    if (system && is_directory(users)) {
        DirectoryWalk walk(platform_, false);
        auto listed = walk.list(users);
        if (!listed)
            return listed.error();
        // Only real folders: "All Users" and "Default User" are junctions,
        // and a link is never followed.
        for (const DirEntry& profile : listed->subdirs) {
            const std::string temp_dir =
                WindowsPath::join(WindowsPath::join(users, profile.name), "AppData\\Local\\Temp");
            if (is_directory(temp_dir))
                locations.push_back(temp_dir);
        }
    }
    // Each location once in the form the walk takes: a value that is not an
    // absolute drive path (relative to whatever the working directory is, or
    // a network share the clean never empties) measures nothing, nor does a
    // whole drive, which is never temporary files.
    std::vector<std::string> normalized;
    for (const std::string& location : locations) {
        // A drive root such as "C:\" is three characters long, so the length test drops it along
        // with an empty result, while "C:\T" with four stays.
        const std::string n = WindowsPath::normalize_absolute(location);
        if (n.size() > 3)
            normalized.push_back(n);
    }
    // Done after normalizing, so that TEMP and the same folder found under Users merge into one;
    // left twice, its files would be added twice to the one Tally.
    return without_duplicates(normalized);
}

ScanResult DiskCleaner::scan_temp_files(const std::string& drive_letter)
{
    // An empty argument means the current drive.
    const std::string drive = drive_letter.empty() ? current_drive_ : drive_letter;
    auto locations = temp_scan_locations(drive);
    if (!locations)
        return locations.error();
    Tally tally;
    for (const std::string& location : *locations)
        measure_tree(location, WalkOrder::BottomUp, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_prefetch()
{
    Tally tally;
    Status listed = measure_direct(system_path("Windows\\Prefetch"), is_prefetch_file, tally);
    if (!listed)
        return listed.error();
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_recycle_bin()
{
    // A bin that is unavailable or cannot be listed gives an empty summary, not an error.
    if (!platform_.recycle_bin_available())
        return ScanSummary{};
    auto listing = platform_.list_recycle_bin();
    if (!listing)
        return ScanSummary{};
    // A bin that cannot be read adds nothing; the others still count.
    for (const SysError& unreadable : listing->unreadable)
        console() << "读取回收站时出错: " << unreadable.text() << std::endl;
    Tally tally;
    for (const RecycleBinItem& item : listing->items) {
        // An item of unknown size is still an item in the bin.
        tally.add(item.size.value_or(0));
        // Listed under the name its owner knows, where the bin says it.
        emit_item(ScanItem{item.original_path.value_or(item.path), item.size.value_or(0), std::nullopt, item.folder,
                           std::nullopt, item.deleted});
    }
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_downloads()
{
    Tally tally;
    // Only files at the top level of Downloads count, and the same age rule reaches the clean
    // through the aging mark and clean_filter.
    Status listed = measure_direct(home_path("Downloads"), older_than_thirty_days(), tally);
    if (!listed)
        return listed.error();
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_thumbnails()
{
    Tally tally;
    measure_tree(home_path("AppData\\Local\\Microsoft\\Windows\\Explorer"), WalkOrder::TopDown, is_thumbnail_cache,
                 tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_windows_logs()
{
    Tally tally;
    measure_tree(system_path("Windows\\System32\\winevt\\Logs"), WalkOrder::TopDown, is_log_file, tally);
    measure_tree(system_path("Windows\\Logs"), WalkOrder::TopDown, is_log_file, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_browser_cache()
{
    // Exactly what the clean removes: measured, it is promised.
    Tally tally;
    // The filter is null because cleaned_places gives the browser folders none; a filter added
    // there would have to be passed on here.
    for (const CleanedPlace& place : cleaned_places("browser_cache"))
        measure_tree(place.location, WalkOrder::TopDown, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_system_cache()
{
    Tally tally;
    measure_tree(system_path("Windows\\SoftwareDistribution\\Download"), WalkOrder::TopDown, nullptr, tally);
    // Measured but not among the places the clean empties, so this total can exceed what a clean
    // frees.
    measure_tree(system_path("Windows\\Installer\\$PatchCache$"), WalkOrder::TopDown, nullptr, tally);
    measure_tree(home_path("AppData\\Local\\Microsoft\\Windows\\INetCache"), WalkOrder::TopDown, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_old_updates()
{
    Tally tally;
    measure_tree(system_path("Windows\\WinSxS\\Backup"), WalkOrder::TopDown, nullptr, tally);
    // On the system drive this folder lies inside the Windows\Temp that scan_temp_files measures,
    // so its files can appear in both categories.
    measure_tree(system_path("Windows\\Temp\\WindowsUpdate"), WalkOrder::TopDown, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_software_cache()
{
    Tally tally;
    measure_tree(home_path("AppData\\Local\\Temp"), WalkOrder::TopDown, nullptr, tally);
    measure_tree(home_path("AppData\\Local\\Microsoft\\Windows\\INetCache"), WalkOrder::TopDown, nullptr, tally);
    measure_tree(home_path("AppData\\Local\\CrashDumps"), WalkOrder::TopDown, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_memory_dumps()
{
    Tally tally;
    // One of these is normally a file and the others folders, so each is resolved without assuming
    // a kind and the type found on disk decides how it is measured. Anything else adds nothing.
    const std::optional<std::string> locations[] = {
        system_path("Windows\\MEMORY.DMP"),
        system_path("Windows\\Minidump"),
        home_path("AppData\\Local\\CrashDumps"),
    };
    for (const auto& location : locations) {
        const auto resolved = resolve_location(location);
        if (!resolved)
            continue;
        const auto info = location_info(*resolved);
        if (!info)
            continue;
        if (info->type == EntryType::File) {
            tally.add(info->size);
            // Reported under the location as named above, not its resolved form, and without an
            // identity, so it can be matched with other items by path alone.
            emit_item(ScanItem{*location, info->size, info->mtime, false});
        }
        else if (info->type == EntryType::Directory)
            measure_tree(resolved, WalkOrder::TopDown, nullptr, tally);
    }
    return scan_summary(tally);
}

}  // namespace sorvane
