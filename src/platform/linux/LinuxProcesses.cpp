// The programs running for this user, read from /proc.
#include "LinuxPlatform.h"

#include "NativeDir.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

bool is_pid(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            return false;
    }
    return true;
}

// The file name of the process's executable; empty when it has none (a
// kernel thread) or it cannot be read (the process has just ended).
std::string executable_name(int proc_fd, const std::string& pid)
{
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(proc_fd, (pid + "/exe").c_str(), target, sizeof target);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target)
        return {};
    std::string path(target, static_cast<std::size_t>(n));
    // An executable replaced on disk while it runs (a browser after an
    // update) is still that program.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.erase(path.size() - deleted.size());
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

Result<std::vector<std::string>> LinuxPlatform::running_programs()
{
    const auto proc_error = [] {
        const int err = errno;
        SysError e;
        e.path = "/proc";
        e.code = err;
        e.message = std::strerror(err);
        e.permission_denied = (err == EACCES || err == EPERM);
        return e;
    };
    const int proc_fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc_fd < 0)
        return proc_error();
    NativeDir proc(proc_fd);
    if (!proc.valid())
        return proc_error();
    const uid_t me = ::geteuid();
    std::vector<std::string> names;
    while (const dirent* entry = proc.next()) {
        if (!is_pid(entry->d_name))
            continue;
        // /proc/<pid> belongs to the user the process runs as.
        struct stat st;
        if (::fstatat(proc.fd(), entry->d_name, &st, 0) != 0 || st.st_uid != me)
            continue;
        std::string name = executable_name(proc.fd(), entry->d_name);
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

}  // namespace sorvane
