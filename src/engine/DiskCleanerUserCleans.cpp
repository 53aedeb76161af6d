// The cleans of software caches and memory dumps.
#include "DiskCleaner.h"

#include "DirectoryWalk.h"
#include "WindowsPath.h"

#include <algorithm>

namespace sorvane {

void DiskCleaner::empty_location(const std::optional<std::string>& location, bool prune_emptied, Tally& tally)
{
    // Resolved once, as the scan resolves it: what is measured is what goes.
    const auto folder = resolve_directory(location);
    if (!folder)
        return;
    DirectoryWalk walk = removal_walk();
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
