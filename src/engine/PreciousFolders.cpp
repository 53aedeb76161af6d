/*
 * Decides from the text of a path alone, without looking at the disk, whether it is a folder that
 * must not be emptied. kind_of cuts the path, the homes and the Windows folders into lower-case
 * parts and compares them part by part. Its tests run in a fixed order and the first match wins;
 * nullopt means that none matched.
 */
#include "PreciousFolders.h"

#include "WindowsPath.h"

#include <utility>

namespace sorvane {

namespace {

// "C:\Users\Me" -> {"c:", "users", "me"}.
std::vector<std::string> parts_of(const std::string& path)
{
    std::vector<std::string> parts;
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
bool at_or_below(const std::vector<std::string>& path, const std::vector<std::string>& folder)
{
    // Whole parts are compared, so "c:\windows.old" is not below "c:\windows". An empty folder
    // matches nothing; otherwise it would seem to hold every path.
    if (folder.empty() || path.size() < folder.size())
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (path[i] != folder[i])
            return false;
    }
    return true;
}

// These must stay in lower case, because they are compared with parts that parts_of has already
// lowered.
const char* const kKnownUserFolders[] = {"desktop", "documents", "downloads", "pictures", "music", "videos", "onedrive"};

bool is_known_user_folder(const std::string& name)
{
    for (const char* known : kKnownUserFolders) {
        if (name == known)
            return true;
    }
    return false;
}

}  // namespace

PreciousFolders::PreciousFolders(std::vector<std::string> homes, std::vector<std::string> windows_folders)
    : homes_(std::move(homes)), windows_folders_(std::move(windows_folders))
{
}

std::optional<PreciousFolders::Kind> PreciousFolders::kind_of(const std::string& path) const
{
    const std::vector<std::string> p = parts_of(path);
    // "D:\" gives one part and an empty path gives none; both end here, so p[1] exists in all the
    // tests below.
    if (p.size() <= 1)
        return Kind::DriveRoot;
    if (p.size() == 2 && p[1] == "users")
        return Kind::UsersFolder;
    for (const std::string& home : homes_) {
        // Here the home is the path and p the folder: with the home "D:\Data\Me", "D:\Data"
        // matches but "D:\Data\Me\Cache" does not.
        if (at_or_below(parts_of(home), p))
            return Kind::HomeOrAbove;
    }
    for (const std::string& windows : windows_folders_) {
        std::vector<std::string> w = parts_of(windows);
        if (!at_or_below(p, w))
            continue;
        // "C:\Windows\System32" is stopped by the check below, while "C:\Windows\Temp\x" lies
        // under the longer path and goes on to the later tests.
        w.push_back("temp");
        if (!at_or_below(p, w))
            return Kind::SystemFolder;
    }
    if (p[1] == "program files" || p[1] == "program files (x86)" || p[1] == "programdata")
        return Kind::ProgramFolder;
    // The known folders of this user, wherever the home lies, and those of
    // every profile in a drive's Users folder.
    for (const std::string& home : homes_) {
        const std::vector<std::string> h = parts_of(home);
        // p[h.size()] is the first part below the home; the size check before it keeps the index
        // in range.
        if (at_or_below(p, h) && p.size() > h.size() && is_known_user_folder(p[h.size()]))
            return Kind::KnownUserFolder;
    }
    // p[2] is the profile's name, so p[3] is the folder directly inside that profile.
    if (p.size() >= 4 && p[1] == "users" && is_known_user_folder(p[3]))
        return Kind::KnownUserFolder;
    return std::nullopt;
}

// A new Kind needs its own case here.
const char* PreciousFolders::reason(Kind kind)
{
    switch (kind) {
    case Kind::DriveRoot: return "这是整个驱动器的根目录";
    case Kind::UsersFolder: return "这是存放所有用户文件夹的 Users 文件夹";
    case Kind::HomeOrAbove: return "这是用户主文件夹或包含它的文件夹";
    case Kind::SystemFolder: return "这是 Windows 系统文件夹";
    case Kind::ProgramFolder: return "这是程序文件夹";
    case Kind::KnownUserFolder: return "这是用户的个人文件夹";
    }
    return "";
}

}  // namespace sorvane
