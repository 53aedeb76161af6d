// The cleans of software caches, memory dumps and empty folders.
#include "DiskCleaner.h"

#include "DirectoryWalk.h"
#include "WindowsPath.h"

#include <algorithm>
#include <set>

namespace sorvane {

namespace {

// Folders of the profile that Windows and programs expect to find even when
// they are empty. Compared without case, as Windows names them.
const char* const kKnownFolders[] = {
    "desktop",  "documents", "downloads", "pictures",    "music",      "videos",   "favorites",
    "links",    "contacts",  "searches",  "saved games", "3d objects", "onedrive",
};

bool is_known_folder(const std::string& name)
{
    const std::string lower = WindowsPath::ascii_lower(name);
    if (std::find(std::begin(kKnownFolders), std::end(kKnownFolders), lower) != std::end(kKnownFolders))
        return true;
    // A work or school account syncs into "OneDrive - <organisation>".
    return lower.rfind("onedrive - ", 0) == 0;
}

}  // namespace

void DiskCleaner::empty_location(const std::optional<std::string>& location, bool prune_emptied, Tally& tally)
{
    // Resolved once, as the scan resolves it: what is measured is what goes.
    const auto folder = resolve_directory(location);
    if (!folder)
        return;
    DirectoryWalk walk(platform_, true);
    walk.bottom_up(*folder, [&](DirectoryWalk::Directory& dir) {
        // A read-only file goes without its attribute being cleared first
        // (see remove_file): other names of the same file keep their mode.
        for (const DirEntry& file : dir.files)
            tally.record(platform_.remove_file(WindowsPath::join(dir.path, file.name)), file.stat_ok ? file.size : 0);
        // Subfolders were visited before this folder: those the clean emptied
        // go now. The system refuses a folder that still holds anything, so
        // asking it is the emptiness test; the location is never among them.
        if (prune_emptied) {
            for (const DirEntry& sub : dir.subdirs)
                platform_.remove_directory(WindowsPath::join(dir.path, sub.name));
        }
        return true;
    });
}

CleanResult DiskCleaner::clean_software_cache()
{
    Tally tally;
    for (const CleanedPlace& place : cleaned_places("software_cache"))
        empty_location(place.location, true, tally);
    return clean_summary(tally);
}

CleanResult DiskCleaner::clean_memory_dumps()
{
    Tally tally;
    for (const CleanedPlace& place : cleaned_places("memory_dumps")) {
        if (place.reach != CleanedPlace::Reach::Item) {
            // Windows writes the next dumps into these folders: they stay.
            empty_location(place.location, false, tally);
            continue;
        }
        // The full dump only as a regular file of its own, found where the
        // scan found it.
        if (const auto full_dump = resolve_location(place.location)) {
            const auto info = location_info(*full_dump);
            if (info && info->type == EntryType::File)
                tally.record(platform_.remove_file(*full_dump), info->size);
        }
    }
    return clean_summary(tally);
}

void DiskCleaner::remove_empty_folders(const std::string& top, bool keep_top, Tally& tally)
{
    // Folders this clean removed: a parent whose only entries they were is
    // empty now, though its listing, taken before them, still names them.
    std::set<std::string> gone;
    DirectoryWalk walk(platform_, false);
    walk.bottom_up(top, [&](DirectoryWalk::Directory& dir) {
        if (keep_top && dir.path == top)
            return true;
        // A link, a device or an entry of any other kind keeps a folder;
        // so does a subfolder that could not be listed or removed.
        if (!dir.files.empty() || !dir.others.empty())
            return true;
        for (const DirEntry& sub : dir.subdirs) {
            if (!gone.count(WindowsPath::join(dir.path, sub.name)))
                return true;
        }
        // The system re-checks at this moment and refuses a folder that is
        // no longer empty: nothing is ever removed with what it holds.
        const Status step = platform_.remove_directory(dir.path);
        if (step)
            gone.insert(dir.path);
        tally.record(step, 0);
        return true;
    });
}

CleanResult DiskCleaner::clean_empty_folders()
{
    // Only the user's own area: empty folders elsewhere on a Windows drive
    // are often placeholders the system or a program relies on.
    Tally tally;
    const auto home = resolve_directory(platform_.home_directory());
    if (!home)
        return clean_summary(tally);
    DirectoryWalk walk(platform_, false);
    const auto listed = walk.list(*home);
    if (!listed)
        return clean_summary(tally);
    for (const DirEntry& sub : listed->subdirs) {
        // AppData belongs to the programs, whose folders may be empty on purpose.
        if (WindowsPath::ascii_lower(sub.name) == "appdata")
            continue;
        remove_empty_folders(WindowsPath::join(*home, sub.name), is_known_folder(sub.name), tally);
    }
    return clean_summary(tally);
}

bool DiskCleaner::program_running(const std::vector<std::string>& running, const std::string& executable)
{
    // The same program is "chrome.exe" on Windows and "chrome" on Linux.
    const std::string wanted = WindowsPath::ascii_lower(executable);
    return std::any_of(running.begin(), running.end(), [&](const std::string& name) {
        const std::string lower = WindowsPath::ascii_lower(name);
        return lower == wanted || lower + ".exe" == wanted;
    });
}

}  // namespace sorvane
