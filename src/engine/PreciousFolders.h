#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Folders that no clean ever empties, whatever a setting says: a location
// taken from the environment (TEMP, TMP, APPDATA, the home) may by mistake
// name one of them, or a folder that holds one, and cleaning a location
// removes everything below it.
class PreciousFolders {
public:
    enum class Kind {
        DriveRoot,          // "D:\"
        UsersFolder,        // "<drive>\Users", or wherever else the profiles are made
        HomeOrAbove,        // the user's home folder or a folder that holds it
        ProfileFolder,      // any folder directly in the profiles' folder: a profile, Public, Default
        ProgramDataFolder,  // AppData, its Local, LocalLow and Roaming, wherever they lie
        SystemFolder,       // "<system>\Windows" or inside it, except "Windows\Temp" and below
        ProgramFolder,      // inside "Program Files", "Program Files (x86)" or "ProgramData" of any drive
        KnownUserFolder,    // Desktop, Documents, ..., OneDrive or inside them, wherever they lie
    };

    // Why a location must not be emptied: what it is or, when `holds` is
    // set, the precious folder that lies inside it.
    struct Finding {
        Kind kind;
        std::string holds;
        bool operator==(const Finding& other) const { return kind == other.kind && holds == other.holds; }
    };

    // The places known by their path, each in every form it is known by (as
    // named, and where it really lies), absolute and normalised.
    struct Places {
        std::vector<std::string> homes;            // the user's home folder
        std::vector<std::string> profile_folders;  // where the profiles are made (the home's parent)
        std::vector<std::string> windows_folders;  // "<system>\Windows"
        std::vector<std::string> personal;         // the user's known folders, wherever they were moved
        std::vector<std::string> program_data;     // the user's AppData folders, wherever they were moved
    };

    explicit PreciousFolders(const Places& places);

    // What `path` (absolute, normalised) is or holds, when it must never be
    // emptied, judged by its place alone: no disk is read. Names compare
    // without regard to case, as Windows compares them. What the location
    // itself is comes first; what it holds only after that.
    std::optional<Finding> find(const std::string& path) const;
    // The same, knowing also the names of the location's own subfolders: a
    // folder that holds an AppData is a profile (wherever it lies), one
    // that holds a Users folder is, or is a copy of, a whole system drive.
    // Only the first level is looked at, so that this stays cheap.
    std::optional<Finding> find(const std::string& path, const std::vector<std::string>& subfolders) const;
    // Only what lies below `path`, by its known place: the precious folder
    // it holds, whatever `path` is itself.
    std::optional<Finding> holds(const std::string& path) const;

    // Why such a folder is left alone, for the log.
    static std::string reason(const Finding& finding);

private:
    struct Place {
        std::string text;                // as given
        std::vector<std::string> parts;  // lower-cased components
    };
    static std::vector<Place> places_of(const std::vector<std::string>& paths);
    std::optional<Finding> what_it_is(const std::vector<std::string>& p) const;
    std::optional<Finding> what_it_holds(const std::vector<std::string>& p) const;

    std::vector<Place> homes_;
    std::vector<Place> profile_folders_;
    std::vector<Place> windows_folders_;
    std::vector<Place> personal_;
    std::vector<Place> program_data_;
};

}  // namespace sorvane
