/*
 * Walks to the parent directory of a Windows path and translates errno values and file modes into
 * the program's own types. open_parent_pinned hands back an open directory plus a name, so a
 * caller's *at call acts in the directory that was walked, even if a folder above is renamed
 * meanwhile.
 */
#include "LinuxPinnedPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace sorvane::linux_fs {

EntryType entry_type_of(unsigned int mode)
{
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Directory;
    if (S_ISLNK(mode))
        return EntryType::Link;
    return EntryType::Other;
}

SysError errno_error(const std::string& path, int err)
{
    SysError e;
    e.path = path;
    e.code = err;
    e.message = std::strerror(err);
    e.permission_denied = (err == EACCES || err == EPERM);
    // POSIX lets rmdir report a directory with entries by either value.
    e.directory_not_empty = (err == ENOTEMPTY || err == EEXIST);
    return e;
}

Result<std::pair<NativeFd, std::string>> open_parent_pinned(const DriveMap& map, const std::string& path)
{
    const auto root_native = map.to_native(path.substr(0, 2) + "\\");
    if (!root_native || !map.to_native(path)) {
        SysError e = errno_error(path, ENOENT);
        e.message = "path lies on no mapped drive";
        return e;
    }
    std::vector<std::string> components;
    std::size_t pos = 2;
    while (pos < path.size()) {
        std::size_t next = path.find('\\', pos);
        if (next == std::string::npos)
            next = path.size();
        if (next > pos)
            components.push_back(path.substr(pos, next - pos));
        pos = next + 1;
    }
    if (components.empty())
        return errno_error(path, EINVAL);  // a drive root has no parent
    for (const std::string& c : components) {
        // A ".." is no link, so O_NOFOLLOW would let it climb out of the drive.
        if (c == "." || c == "..")
            return errno_error(path, EINVAL);
    }
    // The drive's root is opened without O_NOFOLLOW, so it may itself be a link.
    NativeFd dir(::open(root_native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return errno_error(path, errno);
    // Stops before the last component, which is neither opened nor checked: C:\a\b\c.txt opens a,
    // then b, and returns c.txt with b's handle.
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        NativeFd next(::openat(dir.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return errno_error(path, errno);
        dir = std::move(next);
    }
    return std::make_pair(std::move(dir), components.back());
}

}  // namespace sorvane::linux_fs
