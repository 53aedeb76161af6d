#include "DiskCleaner.h"

#include "WindowsPath.h"

#include <algorithm>

namespace sorvane {

std::optional<std::string> DiskCleaner::resolve_location(const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    // Walks and removals are then made on the very text that was resolved:
    // a "..", a "." or a doubled separator can no longer lead the walk above
    // its drive or make every removal below it fail.
    const std::string normalized = WindowsPath::normalize_absolute(*path);
    if (normalized.size() <= 3)
        return std::nullopt;  // not absolute, or a whole drive
    auto resolved = platform_.resolve_location(normalized);
    if (!resolved)
        return std::nullopt;
    const std::string result = WindowsPath::normalize_absolute(*resolved);
    if (result.size() <= 3)
        return std::nullopt;
    return result;
}

std::optional<std::string> DiskCleaner::resolve_directory(const std::optional<std::string>& path)
{
    auto resolved = resolve_location(path);
    if (!resolved || !is_directory(*resolved))
        return std::nullopt;
    return resolved;
}

std::vector<std::string> DiskCleaner::both_forms(const std::optional<std::string>& path)
{
    std::vector<std::string> forms;
    if (!path)
        return forms;
    const std::string normalized = WindowsPath::normalize_absolute(*path);
    if (normalized.empty())
        return forms;
    forms.push_back(normalized);
    if (auto real = platform_.resolve_location(normalized)) {
        const std::string r = WindowsPath::normalize_absolute(*real);
        if (!r.empty() && r != normalized)
            forms.push_back(r);
    }
    return forms;
}

std::vector<std::string> DiskCleaner::both_forms(const std::vector<std::string>& paths)
{
    std::vector<std::string> forms;
    for (const std::string& path : paths) {
        std::vector<std::string> each = both_forms(std::optional<std::string>(path));
        forms.insert(forms.end(), each.begin(), each.end());
    }
    return forms;
}

PreciousFolders DiskCleaner::precious_folders()
{
    // Each anchor as it is named and where it really lies, so that a
    // location named either way is known for what it is.
    const KnownFolders known = platform_.known_folders();
    PreciousFolders::Places places;
    places.homes = both_forms(platform_.home_directory());
    places.profile_folders = profile_folders(known, places.homes);
    places.windows_folders = both_forms(system_path("Windows"));
    places.personal = both_forms(known.personal);
    places.program_data = both_forms(known.program_data);
    return PreciousFolders(places);
}

std::vector<std::string> DiskCleaner::profile_folders(const KnownFolders& known, const std::vector<std::string>& homes)
{
    // Where the system makes profiles, and the folder that holds the home:
    // the two differ when the home was set or moved by hand, and the home's
    // neighbours are profiles all the same.
    std::vector<std::string> folders = both_forms(known.profiles);
    for (const std::string& home : homes) {
        const std::string parent = WindowsPath::normalize_absolute(WindowsPath::join(home, ".."));
        if (std::find(folders.begin(), folders.end(), parent) == folders.end())
            folders.push_back(parent);
    }
    return folders;
}

std::optional<PreciousFolders::Finding> DiskCleaner::precious_finding(const PreciousFolders& precious,
                                                                      const std::string& folder)
{
    if (auto found = precious.find(folder))
        return found;
    // What lies directly inside, by name: one listing, never a walk.
    std::vector<std::string> subfolders;
    if (auto entries = platform_.list_directory(folder, false)) {
        for (const DirEntry& e : *entries) {
            if (e.type == EntryType::Directory)
                subfolders.push_back(e.name);
        }
    }
    return precious.find(folder, subfolders);
}

}  // namespace sorvane
