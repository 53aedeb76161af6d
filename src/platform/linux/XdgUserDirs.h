#pragma once

#include <string>
#include <vector>

namespace sorvane {

// The user's own folders as xdg-user-dirs records them in
// $XDG_CONFIG_HOME/user-dirs.dirs: the stand-in's counterpart of the
// known folders that Windows keeps for each user, which may be renamed
// (a translated "Documents") or moved anywhere.
class XdgUserDirs {
public:
    // The file is a handful of lines: anything bigger is not one.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    // The folders named by the lines XDG_<NAME>_DIR="$HOME/..." or
    // XDG_<NAME>_DIR="/..." of a user-dirs.dirs text, as native absolute
    // paths, in the order of the file. `home` is the native home folder.
    // A value that is the home itself (how a folder is switched off), a
    // relative one, or a malformed line is left out.
    static std::vector<std::string> parse(const std::string& text, const std::string& home);

    // The same, read from the file at `path`; none when it cannot be read
    // or is too big.
    static std::vector<std::string> read(const std::string& path, const std::string& home);
};

}  // namespace sorvane
