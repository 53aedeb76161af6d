// Where each category's clean removes files: the one list the cleans act on.
#include "DiskCleaner.h"

#include "BrowserProfiles.h"
#include "DirectoryWalk.h"
#include "ReadableFile.h"
#include "WindowsPath.h"

#include <algorithm>

namespace sorvane {

namespace {

// A browser whose profiles keep their caches in folders of their own.
struct Browser {
    const char* profiles;    // the folder of its profiles, below the home
    bool chromium;           // profiles named by "Local State"; else every folder is one (Firefox)
    const char* executable;  // what holds the caches open while it runs
    const char* program;     // its name in the log
};

constexpr Browser kBrowsers[] = {
    {"AppData\\Local\\Google\\Chrome\\User Data", true, "chrome.exe", "Chrome"},
    {"AppData\\Local\\Microsoft\\Edge\\User Data", true, "msedge.exe", "Edge"},
    {"AppData\\Local\\Mozilla\\Firefox\\Profiles", false, "firefox.exe", "Firefox"},
};

}  // namespace

std::optional<std::string> DiskCleaner::read_small_file(const std::string& path, std::size_t max_bytes)
{
    auto file = platform_.open_for_reading(path);
    if (!file)
        return std::nullopt;
    const auto info = (*file)->info();
    if (!info || info->size > max_bytes)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(info->size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const auto n = (*file)->read_at(done, &text[done], text.size() - done);
        if (!n)
            return std::nullopt;
        if (*n == 0)
            break;
        done += *n;
    }
    text.resize(done);
    return text;
}

std::vector<std::string> DiskCleaner::browser_cache_locations(const std::string& profiles_folder, bool chromium)
{
    std::vector<std::string> locations;
    // Only read here, for the profiles' names: each cache folder is then
    // resolved on its own, the folders above it followed as the system
    // follows them (a profiles folder moved by a junction is a real setup)
    // and the cache folder itself never.
    const auto folder = platform_.resolve_path(WindowsPath::normalize_absolute(profiles_folder));
    if (!folder)
        return locations;
    DirectoryWalk walk(platform_, false);
    const auto listed = walk.list(*folder);
    std::vector<std::string> names;
    if (listed) {
        for (const DirEntry& sub : listed->subdirs)
            names.push_back(sub.name);
    }
    std::vector<std::string> profiles = names;
    if (chromium) {
        profiles = BrowserProfiles::chromium_profiles(
            names, read_small_file(WindowsPath::join(*folder, "Local State"), BrowserProfiles::kMaxLocalStateBytes));
        // Anyone may write Local State: a name it gives is a profile only
        // when the listing shows a real folder of that name, as every other
        // profile is. One that is a link would lead the clean out of the
        // browser's folder, to whatever "Cache" lies where it points.
        profiles.erase(std::remove_if(profiles.begin(), profiles.end(),
                                      [&names](const std::string& p) {
                                          return std::find(names.begin(), names.end(), p) == names.end();
                                      }),
                       profiles.end());
    }
    const auto& caches = chromium ? BrowserProfiles::chromium_cache_folders() : BrowserProfiles::firefox_cache_folders();
    for (const std::string& profile : profiles) {
        for (const std::string& cache : caches)
            locations.push_back(WindowsPath::join(WindowsPath::join(profiles_folder, profile), cache));
    }
    return locations;
}

std::vector<DiskCleaner::CleanedPlace> DiskCleaner::cleaned_places(const std::string& key, bool report_skipped)
{
    const auto place = [](std::optional<std::string> location, CleanedPlace::Reach reach, FileFilter filter = nullptr) {
        CleanedPlace p;
        p.location = std::move(location);
        p.reach = reach;
        p.filter = std::move(filter);
        return p;
    };
    constexpr auto kEntries = CleanedPlace::Reach::Entries;
    constexpr auto kTree = CleanedPlace::Reach::Tree;
    std::vector<CleanedPlace> places;
    if (key == "temp") {
        for (const std::string& location : temp_clean_locations(report_skipped))
            places.push_back(place(location, kTree));
    } else if (key == "prefetch") {
        places.push_back(place(system_path("Windows\\Prefetch"), kEntries, is_prefetch_file));
    } else if (key == "recycle_bin") {
        // The bins are emptied through the system, item by item; their
        // folders are where the items lie meanwhile.
        for (const std::string& folder : platform_.recycle_bin_folders())
            places.push_back(place(folder, kTree));
    } else if (key == "downloads") {
        places.push_back(place(home_path("Downloads"), kEntries));
        places.back().aging = true;
    } else if (key == "thumbnails") {
        places.push_back(place(home_path("AppData\\Local\\Microsoft\\Windows\\Explorer"), kTree, is_thumbnail_cache));
    } else if (key == "windows_logs") {
        places.push_back(place(system_path("Windows\\System32\\winevt\\Logs"), kTree, is_log_file));
        places.push_back(place(system_path("Windows\\Logs"), kTree, is_log_file));
    } else if (key == "browser_cache") {
        // Each profile's cache folders, never the profile itself: it holds
        // the user's bookmarks, passwords and history beside them.
        if (const auto home = home_path("")) {
            for (const Browser& browser : kBrowsers) {
                const std::string profiles = WindowsPath::join(*home, browser.profiles);
                for (const std::string& cache : browser_cache_locations(profiles, browser.chromium)) {
                    places.push_back(place(cache, kTree));
                    places.back().held_by = browser.executable;
                    places.back().program = browser.program;
                }
            }
        }
    } else if (key == "system_cache") {
        // The patch cache that the scan measures stays: Windows needs it to
        // repair and uninstall updates.
        places.push_back(place(system_path("Windows\\SoftwareDistribution\\Download"), kTree));
        places.push_back(place(home_path("AppData\\Local\\Microsoft\\Windows\\INetCache"), kTree));
    } else if (key == "old_updates") {
        places.push_back(place(system_path("Windows\\WinSxS\\Backup"), kTree));
        places.push_back(place(system_path("Windows\\Temp\\WindowsUpdate"), kTree));
    } else if (key == "software_cache") {
        places.push_back(place(home_path("AppData\\Local\\Temp"), kTree));
        places.push_back(place(home_path("AppData\\Local\\Microsoft\\Windows\\INetCache"), kTree));
        places.push_back(place(home_path("AppData\\Local\\CrashDumps"), kTree));
    } else if (key == "memory_dumps") {
        places.push_back(place(system_path("Windows\\MEMORY.DMP"), CleanedPlace::Reach::Item));
        places.push_back(place(system_path("Windows\\Minidump"), kTree));
        places.push_back(place(home_path("AppData\\Local\\CrashDumps"), kTree));
    }
    // Empty folders go without files; large and duplicate files are never
    // removed by a clean of their category.
    return places;
}

DiskCleaner::FileFilter DiskCleaner::clean_filter(const CleanedPlace& p) const
{
    if (!p.aging)
        return p.filter;
    FileFilter old_enough = older_than_thirty_days();
    if (!p.filter)
        return old_enough;
    return [named = p.filter, old_enough](const DirEntry& entry) { return named(entry) && old_enough(entry); };
}

Status DiskCleaner::remove_from_places(const std::string& key, WalkOrder order, Tally& tally)
{
    for (const CleanedPlace& p : cleaned_places(key)) {
        if (p.reach == CleanedPlace::Reach::Entries) {
            Status listed = remove_direct(p.location, clean_filter(p), tally);
            if (!listed)
                return listed;
        } else if (p.reach == CleanedPlace::Reach::Tree) {
            remove_in_tree(p.location, order, clean_filter(p), tally);
        }
    }
    return {};
}

std::vector<DiskCleaner::CleanedLocation> DiskCleaner::cleaned_locations(bool as_now)
{
    std::vector<CleanedLocation> out;
    for (const Category& category : category_table()) {
        for (CleanedPlace& p : cleaned_places(category.key, false)) {
            const bool item = p.reach == CleanedPlace::Reach::Item;
            const auto resolved = item ? resolve_location(p.location) : resolve_directory(p.location);
            if (!resolved)
                continue;
            CleanedLocation location;
            location.key = category.key;
            location.path = *resolved;
            location.reach = item ? CleanedLocation::Reach::Item
                             : p.reach == CleanedPlace::Reach::Entries ? CleanedLocation::Reach::Entries
                                                                        : CleanedLocation::Reach::Tree;
            location.takes = as_now ? clean_filter(p) : std::move(p.filter);
            out.push_back(std::move(location));
        }
    }
    return out;
}

}  // namespace sorvane
