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

bool DiskCleaner::is_thumbnail_cache(const DirEntry& entry)
{
    return WindowsPath::ends_with(entry.name, ".db") ||
           WindowsPath::ascii_lower(entry.name).find("thumbcache") != std::string::npos;
}

bool DiskCleaner::is_log_file(const DirEntry& entry)
{
    return WindowsPath::ends_with(entry.name, ".evtx") || WindowsPath::ends_with(entry.name, ".log");
}

DiskCleaner::FileFilter DiskCleaner::older_than_thirty_days() const
{
    const auto now_local = WallClock::local_naive_ns(WallClock::to_ns(clock_()));
    if (!now_local) {
        // Without a readable "now" no file can be shown to be old enough.
        return [](const DirEntry&) { return false; };
    }
    const std::int64_t cutoff = *now_local - 30 * WallClock::kNsPerDay;
    return [cutoff](const DirEntry& entry) {
        if (!entry.stat_ok)
            return false;  // the time is unknown: the file is left alone
        const auto modified = WallClock::local_naive_ns(entry.mtime_ns);
        return modified && *modified < cutoff;
    };
}

// --- measuring -------------------------------------------------------------------

void DiskCleaner::measure_tree(const std::optional<std::string>& location, WalkOrder order, const FileFilter& filter,
                               Tally& tally)
{
    if (!location || !is_directory(*location))
        return;
    DirectoryWalk walk(platform_, true);
    const DirectoryWalk::Visitor visit = [&](DirectoryWalk::Directory& dir) {
        for (const DirEntry& file : dir.files) {
            if (file.stat_ok && (!filter || filter(file)))
                tally.add(file.size);
        }
        return true;
    };
    if (order == WalkOrder::TopDown)
        walk.top_down(*location, visit);
    else
        walk.bottom_up(*location, visit);
}

Status DiskCleaner::measure_direct(const std::optional<std::string>& location, const FileFilter& filter, Tally& tally)
{
    if (!location || !is_directory(*location))
        return {};
    DirectoryWalk walk(platform_, true);
    auto dir = walk.list(*location);
    if (!dir)
        return dir.error();
    for (const DirEntry& file : dir->files) {
        if (file.stat_ok && filter(file))
            tally.add(file.size);
    }
    return {};
}

// --- the scans -------------------------------------------------------------------

Result<std::vector<std::string>> DiskCleaner::temp_scan_locations(const std::string& drive)
{
    std::vector<std::string> locations;
    const bool system = is_system_drive(drive);
    if (system) {
        locations.push_back(WindowsPath::join(drive, "Windows\\Temp"));
        locations.push_back(WindowsPath::join(drive, "Users\\Default\\AppData\\Local\\Temp"));
    } else {
        locations.push_back(WindowsPath::join(drive, "Temp"));
    }

    const auto value_or_system_temp = [this](const char* name) {
        const auto value = platform_.environment_variable(name);
        return value ? *value : platform_.system_temp_directory();
    };
    const std::string temp = value_or_system_temp("TEMP");
    const std::string tmp = value_or_system_temp("TMP");
    if (!temp.empty())
        locations.push_back(temp);
    if (!tmp.empty() && tmp != temp)
        locations.push_back(tmp);

    const std::string users = WindowsPath::join(drive, "Users");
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
    return without_duplicates(locations);
}

ScanResult DiskCleaner::scan_temp_files(const std::string& drive_letter)
{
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
    if (!platform_.recycle_bin_available())
        return ScanSummary{};
    auto items = platform_.list_recycle_bin();
    if (!items)
        return ScanSummary{};
    Tally tally;
    for (const RecycleBinItem& item : *items) {
        // An item of unknown size is still an item in the bin.
        ++tally.count;
        tally.bytes += item.size.value_or(0);
    }
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_downloads()
{
    Tally tally;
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
    Tally tally;
    measure_tree(home_path("AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache"), WalkOrder::TopDown, nullptr,
                 tally);
    measure_tree(home_path("AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache"), WalkOrder::TopDown, nullptr,
                 tally);
    measure_tree(home_path("AppData\\Local\\Mozilla\\Firefox\\Profiles"), WalkOrder::TopDown, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_system_cache()
{
    Tally tally;
    measure_tree(system_path("Windows\\SoftwareDistribution\\Download"), WalkOrder::TopDown, nullptr, tally);
    measure_tree(system_path("Windows\\Installer\\$PatchCache$"), WalkOrder::TopDown, nullptr, tally);
    measure_tree(home_path("AppData\\Local\\Microsoft\\Windows\\INetCache"), WalkOrder::TopDown, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_old_updates()
{
    Tally tally;
    measure_tree(system_path("Windows\\WinSxS\\Backup"), WalkOrder::TopDown, nullptr, tally);
    measure_tree(system_path("Windows\\Temp\\WindowsUpdate"), WalkOrder::TopDown, nullptr, tally);
    return scan_summary(tally);
}

ScanResult DiskCleaner::scan_empty_folders()
{
    std::int64_t empty_folders = 0;
    DirectoryWalk walk(platform_, false);
    for (const std::string& root : all_drives_) {
        if (!platform_.drive_exists(root))
            continue;
        walk.bottom_up(root, [&](DirectoryWalk::Directory& dir) {
            // A link or a device inside makes a folder non-empty, as it would
            // to the user looking at it.
            if (dir.empty())
                ++empty_folders;
            return true;
        });
    }
    ScanSummary summary;
    summary.count = empty_folders;
    return summary;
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
    const std::optional<std::string> locations[] = {
        system_path("Windows\\MEMORY.DMP"),
        system_path("Windows\\Minidump"),
        home_path("AppData\\Local\\CrashDumps"),
    };
    for (const auto& location : locations) {
        if (!location)
            continue;
        const auto info = location_info(*location);
        if (!info)
            continue;
        if (info->type == EntryType::File)
            tally.add(info->size);
        else if (info->type == EntryType::Directory)
            measure_tree(location, WalkOrder::TopDown, nullptr, tally);
    }
    return scan_summary(tally);
}

}  // namespace sorvane
