// The user's own folder for the program's files, on the Linux stand-in.
#include "LinuxPlatform.h"

#include "LinuxPinnedPath.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace sorvane {

using linux_fs::errno_error;

Result<std::string> LinuxPlatform::user_data_directory()
{
    // The XDG base directories count only when absolute; a relative value
    // is to be ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/sorvane";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') {
        SysError e = errno_error("~/.local/state", ENOENT);
        e.message = "the home folder is unknown (HOME is not set)";
        return e;
    }
    return std::string(home) + "/.local/state/sorvane";
}

Status LinuxPlatform::create_directories(const std::string& native_path)
{
    for (std::size_t slash = native_path.find('/', 1);; slash = native_path.find('/', slash + 1)) {
        const std::string part = native_path.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno_error(part, errno);
        if (slash == std::string::npos)
            break;
    }
    struct stat st {};
    if (::stat(native_path.c_str(), &st) != 0)
        return errno_error(native_path, errno);
    if (!S_ISDIR(st.st_mode))
        return errno_error(native_path, ENOTDIR);
    return {};
}

}  // namespace sorvane
