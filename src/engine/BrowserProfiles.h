#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Which folders of the browsers' profiles hold nothing but caches. A profile
// also holds the user's bookmarks, passwords and history: only these folders
// of it are ever measured or cleaned, never the profile itself.
class BrowserProfiles {
public:
    // The profile folders of a Chromium browser (Chrome, Edge) in its
    // "User Data" folder: those of the folders listed there that are named
    // "Default", "Guest Profile" or "Profile <number>", then each other
    // folder that "Local State" (its text, when it could be read) names in
    // profile.info_cache, each once. A name that is not one folder's name
    // (empty, "." or "..", a separator, a character Windows does not allow
    // in a name) is passed over; so is a "Local State" that is no JSON.
    static std::vector<std::string> chromium_profiles(const std::vector<std::string>& listed_folders,
                                                      const std::optional<std::string>& local_state);

    // The cache folders of a Chromium profile, each removed whole.
    static const std::vector<std::string>& chromium_cache_folders();
    // The cache folders of a Firefox profile in the local profiles folder
    // (AppData\Local: the roaming one holds the user's data, never cleaned).
    static const std::vector<std::string>& firefox_cache_folders();

    // "Local State" is small; anything bigger than this is not read.
    static constexpr std::size_t kMaxLocalStateBytes = 16 * 1024 * 1024;

    // Whether `name` names exactly one entry of a Windows folder.
    static bool is_single_name(const std::string& name);
};

}  // namespace sorvane
