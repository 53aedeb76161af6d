/*
 * Decides from the parts of a path alone whether a folder is one that must not be emptied, or
 * holds such a folder. The constructor cuts the known places into lower-cased components once, and
 * each query cuts its path the same way, so that all tests compare whole components. find() asks
 * what_it_is first and what_it_holds only when that finds nothing; reason() puts a finding into
 * words for the log.
 */
#include "PreciousFolders.h"

#include "WindowsPath.h"

namespace sorvane {

namespace {

using Parts = std::vector<std::string>;

// "C:\Users\Me" -> {"c:", "users", "me"}.
Parts parts_of(const std::string& path)
{
    // Empty components are dropped, so a doubled or trailing backslash changes nothing:
    // "C:\Users\" and "C:\\Users" both give {"c:", "users"}.
    Parts parts;
    std::string current;
    for (char c : WindowsPath::ascii_lower(path)) {
        if (c == '\\') {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

// `path` is `folder` or lies below it.
bool at_or_below(const Parts& path, const Parts& folder)
{
    if (folder.empty() || path.size() < folder.size())
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (path[i] != folder[i])
            return false;
    }
    return true;
}

bool strictly_below(const Parts& path, const Parts& folder)
{
    return path.size() > folder.size() && at_or_below(path, folder);
}

// Written in lower case, as the components they are compared with come lower-cased from parts_of.
const char* const kKnownUserFolders[] = {"desktop", "documents", "downloads", "pictures", "music", "videos", "onedrive"};

bool is_known_user_folder(const std::string& name)
{
    for (const char* known : kKnownUserFolders) {
        if (name == known)
            return true;
    }
    // A work or school account syncs into "OneDrive - <organisation>".
    return name.rfind("onedrive - ", 0) == 0;
}

// AppData, or its Local, LocalLow or Roaming: by name, wherever the profile
// lies, since every program keeps its data there.
bool is_program_data_by_name(const Parts& p)
{
    // `p` must not be empty here; what_it_is has returned for paths of one component or none
    // before it asks.
    const std::string& last = p.back();
    if (last == "appdata")
        return true;
    // Only the folder itself matches, not what lies deeper: "c:\x\appdata\local" does,
    // "c:\x\appdata\local\temp" does not.
    return p.size() >= 2 && p[p.size() - 2] == "appdata" &&
           (last == "local" || last == "locallow" || last == "roaming");
}

bool is_program_folder_name(const std::string& name)
{
    return name == "program files" || name == "program files (x86)" || name == "programdata";
}

}  // namespace

PreciousFolders::PreciousFolders(const Places& places)
    : homes_(places_of(places.homes)),
      profile_folders_(places_of(places.profile_folders)),
      windows_folders_(places_of(places.windows_folders)),
      personal_(places_of(places.personal)),
      program_data_(places_of(places.program_data))
{
}

std::vector<PreciousFolders::Place> PreciousFolders::places_of(const std::vector<std::string>& paths)
{
    std::vector<Place> out;
    for (const std::string& path : paths) {
        // The text is kept beside the parts because a finding quotes it as it was given.
        Parts parts = parts_of(path);
        // A drive root is no anchor: everything would lie below it.
        if (parts.size() >= 2)
            out.push_back(Place{path, std::move(parts)});
    }
    return out;
}

std::optional<PreciousFolders::Finding> PreciousFolders::find(const std::string& path) const
{
    const Parts p = parts_of(path);
    if (auto is = what_it_is(p))
        return is;
    return what_it_holds(p);
}

std::optional<PreciousFolders::Finding> PreciousFolders::holds(const std::string& path) const
{
    return what_it_holds(parts_of(path));
}

std::optional<PreciousFolders::Finding> PreciousFolders::find(const std::string& path,
                                                              const std::vector<std::string>& subfolders) const
{
    // The verdict on the path itself comes first; the names are looked at only when it finds
    // nothing. The first match in the order of the list is the one reported.
    if (auto found = find(path))
        return found;
    for (const std::string& name : subfolders) {
        const std::string lower = WindowsPath::ascii_lower(name);
        if (lower == "appdata")
            return Finding{Kind::ProgramDataFolder, WindowsPath::join(path, name)};
        if (lower == "users")
            return Finding{Kind::UsersFolder, WindowsPath::join(path, name)};
    }
    return std::nullopt;
}

std::optional<PreciousFolders::Finding> PreciousFolders::what_it_is(const Parts& p) const
{
    // Must stay the first test: the ones below read p[1] and p.back() without checking the length.
    // An empty path ends here too.
    if (p.size() <= 1)
        return Finding{Kind::DriveRoot, {}};
    if (p.size() == 2 && p[1] == "users")
        return Finding{Kind::UsersFolder, {}};
    // Tested before the homes, since the folder of the profiles usually holds the home and would
    // otherwise be reported as HomeOrAbove.
    for (const Place& profiles : profile_folders_) {
        if (p == profiles.parts)
            return Finding{Kind::UsersFolder, {}};
    }
    for (const Place& home : homes_) {
        // The arguments are turned round on purpose: the question is whether the home lies at or
        // below `p`. With the home "d:\people\me", "d:\people" matches and "d:\people\me\cache"
        // does not.
        if (at_or_below(home.parts, p))
            return Finding{Kind::HomeOrAbove, {}};
    }
    // Whatever the profiles' folder lists is someone's profile: another
    // user's, Public, Default.
    if (p.size() == 3 && p[1] == "users")
        return Finding{Kind::ProfileFolder, {}};
    for (const Place& profiles : profile_folders_) {
        if (p.size() == profiles.parts.size() + 1 && strictly_below(p, profiles.parts))
            return Finding{Kind::ProfileFolder, {}};
    }
    for (const Place& windows : windows_folders_) {
        // With "c:\windows", both "c:\windows\system32" and "c:\windows\temporary" are refused,
        // while "c:\windows\temp\x" goes on to the tests below.
        Parts temp = windows.parts;
        temp.push_back("temp");
        if (at_or_below(p, windows.parts) && !at_or_below(p, temp))
            return Finding{Kind::SystemFolder, {}};
    }
    // The second component is the folder directly on the drive, so this refuses everything at any
    // depth below it.
    if (is_program_folder_name(p[1]))
        return Finding{Kind::ProgramFolder, {}};
    if (is_program_data_by_name(p))
        return Finding{Kind::ProgramDataFolder, {}};
    for (const Place& data : program_data_) {
        // Equality, not at_or_below: a cache or temporary folder inside the data folder must
        // remain open to cleaning.
        if (p == data.parts)
            return Finding{Kind::ProgramDataFolder, {}};
    }
    // The known folders of this user where they are now, by their names
    // in the home wherever it lies, and those of every profile in a drive's
    // Users folder.
    for (const Place& known : personal_) {
        if (at_or_below(p, known.parts))
            return Finding{Kind::KnownUserFolder, {}};
    }
    for (const Place& home : homes_) {
        const Parts& h = home.parts;
        // strictly_below comes first because it guarantees that p[h.size()] exists. For the home
        // {"d:", "me"} and the path {"d:", "me", "documents", "x"} that is p[2], "documents".
        if (strictly_below(p, h) && is_known_user_folder(p[h.size()]))
            return Finding{Kind::KnownUserFolder, {}};
    }
    if (p.size() >= 4 && p[1] == "users" && is_known_user_folder(p[3]))
        return Finding{Kind::KnownUserFolder, {}};
    for (const Place& profiles : profile_folders_) {
        const std::size_t n = profiles.parts.size();
        // p[n] is the profile and p[n + 1] the folder in it. For {"d:", "profiles"} n is 2, so
        // "d:\profiles\me\music" is judged by p[3], "music".
        if (p.size() >= n + 2 && strictly_below(p, profiles.parts) && is_known_user_folder(p[n + 1]))
            return Finding{Kind::KnownUserFolder, {}};
    }
    return std::nullopt;
}

std::optional<PreciousFolders::Finding> PreciousFolders::what_it_holds(const Parts& p) const
{
    // "<drive>\Users" and the program folders lie directly on a drive: only
    // a drive root holds them, and that is refused already. What can lie
    // anywhere is found here by its known place.
    for (const Place& profiles : profile_folders_) {
        // Strictly below, so that a path which is itself the known place is not said to hold it.
        // The lists are tried in turn and the first match is returned, even when the path holds
        // several places.
        if (strictly_below(profiles.parts, p))
            return Finding{Kind::UsersFolder, profiles.text};
    }
    for (const Place& windows : windows_folders_) {
        if (strictly_below(windows.parts, p))
            return Finding{Kind::SystemFolder, windows.text};
    }
    for (const Place& data : program_data_) {
        if (strictly_below(data.parts, p))
            return Finding{Kind::ProgramDataFolder, data.text};
    }
    for (const Place& known : personal_) {
        if (strictly_below(known.parts, p))
            return Finding{Kind::KnownUserFolder, known.text};
    }
    return std::nullopt;
}

std::string PreciousFolders::reason(const Finding& finding)
{
    const char* what = "";
    switch (finding.kind) {
    case Kind::DriveRoot: what = "整个驱动器的根目录"; break;
    case Kind::UsersFolder: what = "存放所有用户文件夹的 Users 文件夹"; break;
    case Kind::HomeOrAbove: what = "用户主文件夹或包含它的文件夹"; break;
    case Kind::ProfileFolder: what = "一个用户的配置文件夹"; break;
    case Kind::ProgramDataFolder: what = "程序保存用户数据的文件夹"; break;
    case Kind::SystemFolder: what = " Windows 系统文件夹"; break;  // a blank between Chinese and Latin
    case Kind::ProgramFolder: what = "程序文件夹"; break;
    case Kind::KnownUserFolder: what = "用户的个人文件夹"; break;
    }
    // An empty `holds` means the location itself is the folder named; otherwise the sentence says
    // that it contains one, and where.
    if (finding.holds.empty())
        return std::string("这是") + what;
    return std::string("其中有") + what + " " + finding.holds;
}

}  // namespace sorvane
