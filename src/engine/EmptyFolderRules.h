#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace sorvane {

// Which empty folders of the user's own area are clutter. Windows, the
// user's programs and the user expect many folders to be there even when
// they are empty; those are never removed, and so neither is any folder
// that holds one.
class EmptyFolderRules {
public:
    // Every path absolute and normalised, in each form it is known by (as
    // named, and where it finally leads).
    struct Places {
        std::string home;                       // the user's home folder, where it really lies
        std::vector<std::string> kept;          // known folders and the folders the settings name (TEMP...)
        std::vector<std::string> left_alone;    // the programs' data folders (AppData's, XDG's...)
    };

    explicit EmptyFolderRules(const Places& places);

    // Never entered, never removed, and what lies inside is not looked at:
    // AppData and every folder whose name starts with a dot directly in
    // the home (the programs' settings), the programs' data folders
    // wherever they lie, and the folders of a recycle bin or of the system
    // at any depth.
    bool leaves_alone(const std::string& parent, const std::string& name) const;
    // Never removed, though empty folders inside may be: the home, a known
    // folder at any depth (by its name or its place: OneDrive keeps its own
    // Desktop and Documents), and any folder a setting names.
    bool keeps(const std::string& path) const;

    // The names of the folders that Windows and OneDrive create for the
    // user, compared without case.
    static bool is_known_folder_name(const std::string& name);

private:
    std::string home_;                               // lower-cased
    std::unordered_set<std::string> kept_;           // lower-cased
    std::unordered_set<std::string> left_alone_;     // lower-cased
};

}  // namespace sorvane
