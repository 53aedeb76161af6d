#include "EmptyFolderRules.h"

#include "WindowsPath.h"

#include <algorithm>
#include <iterator>

namespace sorvane {

namespace {

// Folders of the profile that Windows, its apps and OneDrive create and
// expect to find, even empty.
const char* const kKnownFolders[] = {
    "desktop",  "documents", "downloads", "pictures",    "music",      "videos",      "favorites",
    "links",    "contacts",  "searches",  "saved games", "3d objects", "onedrive",    "camera roll",
    "saved pictures", "screenshots",
};

std::unordered_set<std::string> lowered(const std::vector<std::string>& paths)
{
    std::unordered_set<std::string> out;
    for (const std::string& p : paths)
        out.insert(WindowsPath::ascii_lower(p));
    return out;
}

// The bins keep their items in folders of these names: Windows on every
// drive (and "RECYCLER" before Vista), the freedesktop.org Trash at the top
// of a volume.
bool is_recycle_bin_name(const std::string& lower)
{
    return lower == "$recycle.bin" || lower == "recycler" || lower == ".trash" || lower.rfind(".trash-", 0) == 0;
}

// What the system and the installers make on a drive. None of it belongs
// in a home, but a home set to an odd place, or a copy of an old drive kept
// in one, holds them, and the system and programs expect their empty
// folders there.
const char* const kSystemFolders[] = {
    "windows", "windows.old", "program files", "program files (x86)", "programdata", "recovery",
    "system volume information",
};

bool is_system_folder_name(const std::string& lower)
{
    return std::find(std::begin(kSystemFolders), std::end(kSystemFolders), lower) != std::end(kSystemFolders);
}

}  // namespace

EmptyFolderRules::EmptyFolderRules(const Places& places)
    : home_(WindowsPath::ascii_lower(places.home)), kept_(lowered(places.kept)), left_alone_(lowered(places.left_alone))
{
}

bool EmptyFolderRules::is_known_folder_name(const std::string& name)
{
    const std::string lower = WindowsPath::ascii_lower(name);
    if (std::find(std::begin(kKnownFolders), std::end(kKnownFolders), lower) != std::end(kKnownFolders))
        return true;
    // A work or school account syncs into "OneDrive - <organisation>".
    return lower.rfind("onedrive - ", 0) == 0;
}

bool EmptyFolderRules::leaves_alone(const std::string& parent, const std::string& name) const
{
    const std::string lower = WindowsPath::ascii_lower(name);
    if (is_recycle_bin_name(lower) || is_system_folder_name(lower))
        return true;
    if (WindowsPath::ascii_lower(parent) == home_ && (lower == "appdata" || (!lower.empty() && lower[0] == '.')))
        return true;
    return left_alone_.count(WindowsPath::ascii_lower(WindowsPath::join(parent, name))) != 0;
}

bool EmptyFolderRules::keeps(const std::string& path) const
{
    const std::string lower = WindowsPath::ascii_lower(path);
    return lower == home_ || is_known_folder_name(WindowsPath::file_name(path)) || kept_.count(lower) != 0;
}

}  // namespace sorvane
