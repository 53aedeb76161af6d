#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Folders that no clean ever empties, whatever a setting says: a location
// taken from the environment (TEMP, TMP, APPDATA) may by mistake name one of
// them, and cleaning a location removes everything below it.
class PreciousFolders {
public:
    enum class Kind {
        DriveRoot,        // "D:\"
        UsersFolder,      // "<drive>\Users"
        HomeOrAbove,      // the user's home folder or a folder that holds it
        SystemFolder,     // "<system>\Windows" or inside it, except "Windows\Temp" and below
        ProgramFolder,    // inside "Program Files", "Program Files (x86)" or "ProgramData" of any drive
        KnownUserFolder,  // Desktop, Documents, Downloads, Pictures, Music, Videos, OneDrive or inside them
    };

    // `homes` and `windows_folders` are the home folder and "<system>\Windows",
    // each in every form it is known by (as set, and where it really lies),
    // absolute and normalised.
    PreciousFolders(std::vector<std::string> homes, std::vector<std::string> windows_folders);

    // What `path` (absolute, normalised) is, when it must never be emptied.
    // Names compare without regard to case, as Windows compares them.
    std::optional<Kind> kind_of(const std::string& path) const;

    // Why such a folder is left alone, for the log.
    static const char* reason(Kind kind);

private:
    std::vector<std::string> homes_;
    std::vector<std::string> windows_folders_;
};

}  // namespace sorvane
