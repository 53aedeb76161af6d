/*
 * Picks which folder names of a browser's user data count as profiles, working on names and text
 * handed in, with no disk access. Folder names listed by the caller are matched against fixed
 * patterns, and the keys of the JSON text add further ones. Both streams end in one filter that
 * refuses anything but a single folder name and drops repeats, so text from the JSON cannot lead
 * outside the folder. The cache folder lists are constants shared by all callers.
 */
#include "BrowserProfiles.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sorvane {

namespace {

bool is_numbered_profile(const std::string& name)
{
    const std::string prefix = "Profile ";
    // The name must be longer than the prefix because all_of holds for an empty range: "Profile
    // 12" passes, "Profile " fails here and "Profile 1a" fails on its last letter.
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> info_cache_names(const std::string& local_state)
{
    std::vector<std::string> names;
    // A damaged file is no reason to fail the category: it names nothing.
    const nlohmann::json state = nlohmann::json::parse(local_state, nullptr, false);
    // Parsing without exceptions gives a discarded value for broken text, so it has to be tested
    // before any lookup.
    if (state.is_discarded() || !state.is_object())
        return names;
    const auto profile = state.find("profile");
    if (profile == state.end() || !profile->is_object())
        return names;
    const auto cache = profile->find("info_cache");
    // An array must be refused too: items() would hand out its indices "0", "1" as folder names.
    if (cache == profile->end() || !cache->is_object())
        return names;
    for (const auto& entry : cache->items())
        names.push_back(entry.key());
    return names;
}

}  // namespace

bool BrowserProfiles::is_single_name(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Windows drops a trailing dot or blank: such a name would reach another folder.
    if (name.back() == '.' || name.back() == ' ')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of a non-ASCII name are negative and would count as
        // control characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
               c == '>' || c == '|';
    });
}

std::vector<std::string> BrowserProfiles::chromium_profiles(const std::vector<std::string>& listed_folders,
                                                            const std::optional<std::string>& local_state)
{
    std::vector<std::string> profiles;
    const auto add = [&profiles](const std::string& name) {
        if (is_single_name(name) && std::find(profiles.begin(), profiles.end(), name) == profiles.end())
            profiles.push_back(name);
    };
    // Listed folders go first, so they keep their order and a name repeated in the JSON adds
    // nothing.
    for (const std::string& name : listed_folders) {
        if (name == "Default" || name == "Guest Profile" || is_numbered_profile(name))
            add(name);
    }
    if (local_state) {
        for (const std::string& name : info_cache_names(*local_state))
            add(name);
    }
    return profiles;
}

const std::vector<std::string>& BrowserProfiles::chromium_cache_folders()
{
    static const std::vector<std::string> folders = {"Cache"};
    return folders;
}

const std::vector<std::string>& BrowserProfiles::firefox_cache_folders()
{
    static const std::vector<std::string> folders = {"cache2", "startupCache", "thumbnails", "jumpListCache",
                                                     "shader-cache"};
    return folders;
}

}  // namespace sorvane
