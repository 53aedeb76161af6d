// The stand-in's known folders: the XDG user folders and base folders.
#include "LinuxPlatform.h"

#include "XdgUserDirs.h"

#include <cstdlib>

namespace sorvane {

namespace {

// "/home/me/" + ".config" -> "/home/me/.config"; "/" + ".config" -> "/.config".
std::string below(std::string folder, const std::string& name)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder == "/" ? folder + name : folder + "/" + name;
}

// An XDG base folder: the variable when it holds an absolute path (the
// base-directory rules ignore any other value), else its default below
// the home.
std::string base_folder(const char* variable, const std::string& home, const char* default_below_home)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/')
        return value;
    return home.empty() ? std::string() : below(home, default_below_home);
}

// "/home/me/" -> "/home"; "/root" -> "/"; "/" -> "".
std::string parent_folder(std::string folder)
{
    const auto trim = [](std::string& s) {
        while (!s.empty() && s.back() == '/')
            s.pop_back();
    };
    trim(folder);
    const auto cut = folder.rfind('/');
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
    if (folder.empty())
        return cut == 0 ? std::string("/") : std::string();
    trim(folder);
    return folder;
}

}  // namespace

KnownFolders LinuxPlatform::known_folders()
{
    const char* raw_home = std::getenv("HOME");
    const std::string home = raw_home && *raw_home == '/' ? std::string(raw_home) : std::string();
    const std::string config = base_folder("XDG_CONFIG_HOME", home, ".config");

    std::vector<std::string> personal;
    if (!config.empty())
        personal = XdgUserDirs::read(below(config, "user-dirs.dirs"), home);
    // Where programs keep the user's data, as AppData holds it on Windows:
    // the base folders, and ~/.local, which holds the default data and state
    // folders beside the user's own programs.
    std::vector<std::string> program_data = {
        base_folder("XDG_DATA_HOME", home, ".local/share"),
        config,
        base_folder("XDG_CACHE_HOME", home, ".cache"),
        base_folder("XDG_STATE_HOME", home, ".local/state"),
    };
    if (!home.empty())
        program_data.push_back(below(home, ".local"));

    KnownFolders out;
    const auto add = [this](const std::vector<std::string>& natives, std::vector<std::string>& to) {
        for (const std::string& native : natives) {
            if (native.empty())
                continue;
            if (auto windows = map_.to_windows(native))
                to.push_back(*windows);
        }
    };
    add(personal, out.personal);
    add(program_data, out.program_data);
    // Homes lie side by side ("/home/me", "/home/bob"); a home directly in
    // a drive's root has no such folder: the root holds far more than homes.
    const std::string parent = parent_folder(home);
    if (const auto windows = parent.empty() ? std::nullopt : map_.to_windows(parent)) {
        if (windows->size() > 3)
            out.profiles.push_back(*windows);
    }
    return out;
}

}  // namespace sorvane
