/*
 * Launches xdg-open as a child process and leaves a detached thread to wait for it, so the caller
 * gets its answer at once.
 */
#include "LinuxDesktopLaunch.h"

#include "LinuxPinnedPath.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace sorvane::linux_fs {

Status start_xdg_open(const std::string& native_path)
{
    std::string program = "xdg-open";
    std::string arg = native_path;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, so rc is what the error is
    // built from.
    const int rc = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        SysError e = errno_error(native_path, rc);
        e.message = "cannot start xdg-open: " + std::string(std::strerror(rc));
        return e;
    }
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return {};
}

}  // namespace sorvane::linux_fs
