#pragma once

#include "PlatformServices.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorvane {

// Turns the paths a user chose to keep into the spellings a clean meets.
// A clean walks resolved locations (long names, links in the folders above
// followed, the letter case on disk); the user may name the same file
// through an 8.3 name, a link or junction, other letter case, or with the
// trailing dots and blanks that Windows drops from a name. Each path is
// resolved the way the system would open it: through its longest existing
// folder (every link on the way followed), its last component looked up in
// that folder without following it, the rest of the path appended as given.
// Every folder is resolved and listed once, however many paths lie in it.
class ExclusionResolver {
public:
    struct Outcome {
        // Every spelling to keep: each path as given and where it lies.
        std::vector<std::string> spellings;
        // The paths (as given) that name nothing on disk. They are still kept.
        std::vector<std::string> names_nothing;
    };

    explicit ExclusionResolver(PlatformServices& platform) : platform_(platform) {}

    Outcome resolve(const std::vector<std::string>& paths);

private:
    struct Folder {
        std::string path;     // where it lies, or the best spelling of it when it does not exist
        bool exists = false;
    };
    // A folder's entries by their folded name; nullptr when it cannot be listed.
    using Listing = std::unordered_map<std::string, std::string>;

    // The resolved spelling of one normalised path, and whether it names something.
    std::pair<std::string, bool> resolve_one(const std::string& path);
    const Folder& folder(const std::string& path);
    Folder find_folder(const std::string& path);
    const Listing* listing(const std::string& folder);
    std::optional<std::string> listed_name(const std::string& folder, const std::string& name);

    PlatformServices& platform_;
    std::unordered_map<std::string, Folder> folders_;
    std::unordered_map<std::string, std::optional<Listing>> listings_;
};

}  // namespace sorvane
