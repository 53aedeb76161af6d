#include "DiskCleaner.h"

#include "WindowsPath.h"

#include <algorithm>
#include <cctype>

namespace sorvane {

namespace {

// "c:\Users\me" -> "C:\"; empty for a path that is not absolute (no clean
// acts on one).
std::string drive_of(const std::string& path)
{
    if (!WindowsPath::is_absolute(path))
        return {};
    // The cast to unsigned char comes first because toupper is undefined for negative char values.
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])))) + ":\\";
}

bool is_system_only(const std::string& key)
{
    const auto& table = category_table();
    return std::any_of(table.begin(), table.end(), [&](const Category& c) { return c.system_only && key == c.key; });
}

}  // namespace

std::vector<std::string> DiskCleaner::category_drives(const std::string& key, const std::string& drive_letter,
                                                      bool cleaning)
{
    const std::string drive = drive_letter.empty() ? current_drive_ : drive_letter;
    std::vector<std::string> paths;
    const auto home = home_path("");
    if (key == "temp") {
        if (cleaning) {
            paths = temp_clean_locations();
        } else {
            auto locations = temp_scan_locations(drive);
            paths = locations ? *locations : std::vector<std::string>{drive};
        }
    } else if (key == "large_files") {
        if (!cleaning)
            paths.push_back(drive);
    } else if (key == "recycle_bin") {
        paths = all_drives_;
    } else if (key == "downloads" || key == "thumbnails" || key == "browser_cache" || key == "software_cache") {
        if (home)
            paths.push_back(*home);
    } else if (key == "empty_folders") {
        // The home where it really lies, and nothing when it may not be
        // walked (missing, or a drive, Users or a system folder).
        std::optional<PreciousFolders::Finding> refused;
        if (const auto walked = empty_folder_home(refused))
            paths.push_back(*walked);
    } else if (key == "duplicate_files") {
        // The copies lie where the search looked: a clean moves only those.
        paths = duplicate_search_roots(drive);
    } else if (key == "system_cache" || key == "memory_dumps") {
        // The system's folders and the profile's caches both.
        paths.push_back(c_drive_);
        if (home)
            paths.push_back(*home);
    } else if (is_system_only(key)) {
        paths.push_back(c_drive_);
    }

    std::vector<std::string> drives;
    for (const std::string& path : paths) {
        const std::string root = drive_of(path);
        if (!root.empty() && std::find(drives.begin(), drives.end(), root) == drives.end())
            drives.push_back(root);
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

}  // namespace sorvane
