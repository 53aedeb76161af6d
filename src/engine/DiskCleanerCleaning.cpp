#include "DiskCleaner.h"

#include "DirectoryWalk.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

#include <algorithm>
#include <iostream>

namespace sorvane {

namespace {

using Clean = CleanResult (DiskCleaner::*)();

}  // namespace

DirectoryWalk DiskCleaner::removal_walk()
{
    DirectoryWalk walk(platform_, true);
    walk.set_cancel_flag(&clean_stopped_);
    return walk;
}

// --- measuring before a clean ---------------------------------------------------

ScanResult DiskCleaner::get_category_info(const std::string& key)
{
    // With no drive given, temporary files are measured on the selected
    // drive and large files on every drive, without progress reports.
    return scan_category(key, std::string());
}

// --- cleaning ----------------------------------------------------------------------

CleanSummary DiskCleaner::clean_category(const std::string& key)
{
    // Large files are only ever reported; duplicate files and unknown keys
    // remove nothing either.
    static const std::pair<const char*, Clean> cleans[] = {
        {"temp", &DiskCleaner::clean_temp_files},
        {"prefetch", &DiskCleaner::clean_prefetch},
        {"recycle_bin", &DiskCleaner::clean_recycle_bin},
        {"downloads", &DiskCleaner::clean_downloads},
        {"thumbnails", &DiskCleaner::clean_thumbnails},
        {"windows_logs", &DiskCleaner::clean_windows_logs},
        {"browser_cache", &DiskCleaner::clean_browser_cache},
        {"system_cache", &DiskCleaner::clean_system_cache},
        {"old_updates", &DiskCleaner::clean_old_updates},
        {"empty_folders", &DiskCleaner::clean_empty_folders},
        {"software_cache", &DiskCleaner::clean_software_cache},
        {"memory_dumps", &DiskCleaner::clean_memory_dumps},
    };
    for (const auto& entry : cleans) {
        if (key != entry.first)
            continue;
        CleanResult result = (this->*entry.second)();
        if (!result) {
            console() << "清理" << key << "时出错: " << result.error().text() << std::endl;
            CleanSummary failed;
            failed.error = result.error().text();
            return failed;
        }
        return *result;
    }
    return CleanSummary{};
}

void DiskCleaner::remove_selected(const std::string& dir_path, const std::vector<DirEntry>& files,
                                  const FileFilter& filter, Tally& tally)
{
    for (const DirEntry& file : files) {
        if (clean_stopped())
            return;
        // A file whose size is unknown is not removed: what a clean reports
        // must be what it removed.
        if (!file.stat_ok || (filter && !filter(file)))
            continue;
        tally.record(platform_.remove_file(WindowsPath::join(dir_path, file.name)), file.size);
    }
}

void DiskCleaner::remove_in_tree(const std::optional<std::string>& location, WalkOrder order,
                                 const FileFilter& filter, Tally& tally)
{
    const auto folder = resolve_directory(location);
    if (!folder)
        return;
    DirectoryWalk walk = removal_walk();
    const DirectoryWalk::Visitor visit = [&](DirectoryWalk::Directory& dir) {
        remove_selected(dir.path, dir.files, filter, tally);
        return true;
    };
    if (order == WalkOrder::TopDown)
        walk.top_down(*folder, visit);
    else
        walk.bottom_up(*folder, visit);
}

Status DiskCleaner::remove_direct(const std::optional<std::string>& location, const FileFilter& filter, Tally& tally)
{
    const auto folder = resolve_directory(location);
    if (!folder)
        return {};
    DirectoryWalk walk = removal_walk();
    auto dir = walk.list(*folder);
    if (!dir)
        return dir.error();
    remove_selected(dir->path, dir->files, filter, tally);
    return {};
}

CleanResult DiskCleaner::clean_prefetch()
{
    Tally tally;
    Status listed = remove_from_places("prefetch", WalkOrder::TopDown, tally);
    if (!listed)
        return listed.error();
    return clean_summary(tally);
}

CleanResult DiskCleaner::clean_downloads()
{
    Tally tally;
    Status listed = remove_from_places("downloads", WalkOrder::TopDown, tally);
    if (!listed)
        return listed.error();
    return clean_summary(tally);
}

CleanResult DiskCleaner::clean_thumbnails()
{
    Tally tally;
    remove_from_places("thumbnails", WalkOrder::TopDown, tally);
    return clean_summary(tally);
}

CleanResult DiskCleaner::clean_windows_logs()
{
    Tally tally;
    remove_from_places("windows_logs", WalkOrder::TopDown, tally);
    return clean_summary(tally);
}

CleanResult DiskCleaner::clean_system_cache()
{
    Tally tally;
    remove_from_places("system_cache", WalkOrder::BottomUp, tally);
    return clean_summary(tally);
}

CleanResult DiskCleaner::clean_old_updates()
{
    Tally tally;
    remove_from_places("old_updates", WalkOrder::BottomUp, tally);
    return clean_summary(tally);
}

// --- temporary files --------------------------------------------------------------

std::vector<std::string> DiskCleaner::temp_clean_locations(bool report_skipped)
{
    std::vector<std::string> candidates;
    const auto temp = platform_.environment_variable("TEMP");
    const auto tmp = platform_.environment_variable("TMP");
    if (temp)
        candidates.push_back(*temp);
    if (tmp && tmp != temp)
        candidates.push_back(*tmp);
    // Roaming and Local lie side by side in the profile. Without a usable
    // APPDATA the sibling is unknown: "..\Local\Temp" taken from the working
    // directory (the program's own folder) is no temporary folder at all.
    if (const auto appdata = platform_.environment_variable("APPDATA")) {
        const std::string local_temp = WindowsPath::normalize_absolute(WindowsPath::join(*appdata, "..\\Local\\Temp"));
        if (!local_temp.empty())
            candidates.push_back(local_temp);
    }

    // Every file below a location is removed, so a value from the
    // environment is taken at its word only when it names no folder that
    // must never be emptied, nor one that holds such a folder: a whole
    // drive, a profile, the programs' data, the system, the programs, the
    // user's own files. Each such value is logged once, with the reason; a
    // relative value or a network share is no place on a drive and is
    // passed over as well.
    const PreciousFolders precious = precious_folders();
    std::vector<std::string> locations;
    std::vector<std::string> passed_over;
    if (is_system_drive(current_drive_)) {
        if (const auto windows_temp = resolve_directory(system_path("Windows\\Temp")))
            locations.push_back(*windows_temp);
    }
    for (const std::string& c : candidates) {
        const std::string normalized = WindowsPath::normalize_absolute(c);
        if (std::find(passed_over.begin(), passed_over.end(), normalized) != passed_over.end())
            continue;
        std::optional<PreciousFolders::Finding> found;
        std::optional<std::string> resolved;
        if (!normalized.empty()) {
            found = precious.find(normalized);
            if (!found) {
                resolved = resolve_directory(normalized);
                if (resolved)
                    found = precious_finding(precious, *resolved);
            }
        }
        if (found) {
            passed_over.push_back(normalized);
            if (report_skipped)
                console() << "清理临时文件: 跳过 " << c << "（" << PreciousFolders::reason(*found) << "）" << std::endl;
            continue;
        }
        if (resolved && std::find(locations.begin(), locations.end(), *resolved) == locations.end())
            locations.push_back(*resolved);
    }
    return locations;
}

void DiskCleaner::clean_temp_location(const std::string& location, Tally& tally)
{
    DirectoryWalk walk = removal_walk();
    walk.bottom_up(location, [&](DirectoryWalk::Directory& dir) {
        for (const DirEntry& file : dir.files) {
            // A read-only file goes without its attribute being cleared
            // first: the file may have other names elsewhere, which must
            // keep their mode (see remove_file).
            const Status step = platform_.remove_file(WindowsPath::join(dir.path, file.name));
            tally.record(step, file.stat_ok ? file.size : 0);
        }
        // The walk has been through each subfolder already; those it emptied
        // go now, deepest first. The system refuses a folder that is not
        // empty, so asking it is the emptiness test, with no second listing
        // and no gap between a test and the removal. The location itself is
        // never a subfolder.
        for (const DirEntry& sub : dir.subdirs)
            platform_.remove_directory(WindowsPath::join(dir.path, sub.name));
        return true;
    });
}

CleanResult DiskCleaner::clean_temp_files()
{
    Tally tally;
    for (const CleanedPlace& place : cleaned_places("temp"))
        clean_temp_location(*place.location, tally);

    const CleanSummary summary = clean_summary(tally);
    console() << "清理临时文件: 删除了 " << summary.cleaned_count << " 个文件，共 " << format_fixed(summary.cleaned_mb, 2)
              << " MB，失败 " << summary.failed << " 个" << std::endl;
    return summary;
}

// --- recycle bin and browser caches -------------------------------------------------

CleanResult DiskCleaner::clean_recycle_bin()
{
    if (!platform_.recycle_bin_available())
        return CleanSummary{};
    // What went is what the platform removed, not what the bin held before:
    // a partial empty reports the items that went and those that stayed.
    const auto emptied = platform_.empty_recycle_bin(nullptr);
    if (!emptied)
        return emptied.error();
    Tally tally;
    tally.count = emptied->removed;
    tally.bytes.add(emptied->removed_bytes);
    CleanSummary summary = clean_summary(tally);
    summary.failed = emptied->failed;
    if (emptied->error)
        console() << "清空回收站时出错: " << emptied->error->text() << std::endl;
    return summary;
}

void DiskCleaner::remove_cache_tree(const std::string& location, Tally& tally)
{
    DirectoryWalk walk = removal_walk();
    walk.bottom_up(location, [&](DirectoryWalk::Directory& dir) {
        // Only what went is counted as removed; what stayed counts as failed.
        for (const DirEntry& file : dir.files)
            tally.record(platform_.remove_file(WindowsPath::join(dir.path, file.name)), file.stat_ok ? file.size : 0);
        // A link goes as a link; its target, wherever it lies, stays.
        // Devices and mounts of other volumes are not the cache's to remove.
        for (const DirEntry& other : dir.others) {
            if (other.type == EntryType::Link)
                platform_.remove_file(WindowsPath::join(dir.path, other.name));
        }
        // Its subfolders came first and are gone if they could go; the
        // location itself is visited last and goes too.
        platform_.remove_directory(dir.path);
        return true;
    });
}

CleanResult DiskCleaner::clean_browser_cache()
{
    Tally tally;
    // A running browser holds its cache open and keeps an index of it:
    // removing files under it fails for some and leaves the index wrong.
    // Unknown (the snapshot failed): cleaned as before.
    const auto running = platform_.running_programs();
    std::vector<std::string> skipped;
    for (const CleanedPlace& cache : cleaned_places("browser_cache")) {
        const auto folder = resolve_directory(cache.location);
        if (!folder)
            continue;
        if (running && cache.held_by && program_running(*running, cache.held_by)) {
            // Said once per program, however many profiles it has.
            if (std::find(skipped.begin(), skipped.end(), cache.program) == skipped.end())
                skipped.push_back(cache.program);
            continue;
        }
        remove_cache_tree(*folder, tally);
    }
    CleanSummary summary = clean_summary(tally);
    summary.skipped = skipped;
    return summary;
}

}  // namespace sorvane
