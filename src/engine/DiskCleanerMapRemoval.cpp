// What the space map may move to the recycle bin at the user's word.
#include "DiskCleaner.h"

#include "WindowsPath.h"

#include <algorithm>

namespace sorvane {

namespace {

bool is_or_lies_in(const std::string& lower_path, const std::string& lower_folder)
{
    if (lower_path.size() < lower_folder.size() || lower_path.compare(0, lower_folder.size(), lower_folder) != 0)
        return false;
    return lower_path.size() == lower_folder.size() || lower_folder.back() == '\\' ||
           lower_path[lower_folder.size()] == '\\';
}

}  // namespace

std::vector<std::string> DiskCleaner::map_removal_kept_folders(const std::vector<std::string>& paths)
{
    // The same folders a duplicate search never enters: what lies there
    // belongs to the system or a program, or was deleted already.
    return duplicate_search_exclusions(paths);
}

std::optional<std::string> DiskCleaner::map_removal_refusal(const std::string& path, bool folder)
{
    const std::string lower = WindowsPath::ascii_lower(path);
    for (const std::string& kept : map_removal_kept_folders({path})) {
        if (is_or_lies_in(lower, WindowsPath::ascii_lower(kept)))
            return "位于系统、程序或回收站的文件夹中 (" + kept + ")";
    }
    if (!folder)
        return std::nullopt;
    const PreciousFolders precious = precious_folders();
    const auto found = precious.find(path);
    if (!found)
        return std::nullopt;
    // A folder of the user's own inside Documents or Pictures is theirs to
    // throw away; Documents itself is not.
    if (found->kind == PreciousFolders::Kind::KnownUserFolder && found->holds.empty()) {
        // Named as the system names it, and where it really lies: the tree
        // walked the real folders.
        const std::vector<std::string> known = both_forms(platform_.known_folders().personal);
        const auto is_known = [&lower](const std::string& k) {
            return WindowsPath::ascii_lower(WindowsPath::normalize_absolute(k)) == lower;
        };
        if (std::none_of(known.begin(), known.end(), is_known)) {
            // Such a folder may still hold one the system keeps for the
            // user (Documents backed up into "OneDrive - <org>", Pictures
            // moved into Documents): once its files went, that folder itself
            // would be removed.
            if (const auto inside = precious.holds(path))
                return PreciousFolders::reason(*inside);
            return std::nullopt;
        }
    }
    return PreciousFolders::reason(*found);
}

}  // namespace sorvane
