#include "LinuxPinnedPath.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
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

namespace {

// The components below the drive of an absolute Windows path; an error for
// a path off every mapped drive, a drive root, or a "." or ".." anywhere.
Result<std::vector<std::string>> components_below_drive(const DriveMap& map, const std::string& path,
                                                        std::string& root_native)
{
    const auto root = map.to_native(path.substr(0, 2) + "\\");
    if (!root || !map.to_native(path)) {
        SysError e = errno_error(path, ENOENT);
        e.message = "path lies on no mapped drive";
        return e;
    }
    root_native = *root;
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
        if (c == "." || c == "..")
            return errno_error(path, EINVAL);
    }
    return components;
}

// Kernels before 5.6 have no openat2; once it answers ENOSYS it is not asked again.
std::atomic<bool> openat2_missing{false};

}  // namespace

Result<std::pair<NativeFd, std::string>> open_parent_pinned(const DriveMap& map, const std::string& path)
{
    std::string root_native;
    auto parts = components_below_drive(map, path, root_native);
    if (!parts)
        return parts.error();
    const std::vector<std::string>& components = *parts;
    NativeFd dir(::open(root_native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return errno_error(path, errno);
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        NativeFd next(::openat(dir.get(), components[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid())
            return errno_error(path, errno);
        dir = std::move(next);
    }
    return std::make_pair(std::move(dir), components.back());
}

Result<NativeFd> open_pinned_by_walk(const DriveMap& map, const std::string& path, int flags)
{
    auto parent = open_parent_pinned(map, path);
    if (!parent)
        return parent.error();
    NativeFd fd(::openat(parent->first.get(), parent->second.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return errno_error(path, errno);
    return fd;
}

Result<NativeFd> open_drive_folder(const DriveMap& map, const std::string& path)
{
    const auto root = map.to_native(path.substr(0, 2) + "\\");
    if (!root) {
        SysError e = errno_error(path, ENOENT);
        e.message = "path lies on no mapped drive";
        return e;
    }
    NativeFd fd(::open(root->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno_error(path, errno);
    return fd;
}

Result<NativeFd> open_pinned_beneath(const DriveMap& map, int drive_folder, const std::string& path, int flags)
{
    if (openat2_missing.load(std::memory_order_relaxed))
        return open_pinned_by_walk(map, path, flags);
    std::string root_native;
    auto parts = components_below_drive(map, path, root_native);
    if (!parts)
        return parts.error();
    std::string below;
    for (const std::string& c : *parts) {
        if (!below.empty())
            below += '/';
        below += c;
    }
    // The kernel refuses every link on the way (ELOOP), the last component
    // included, and any step out of the drive's folder (EXDEV): the same
    // guarantee as the walk, in one call instead of one per component.
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, drive_folder, below.c_str(), &how, sizeof how);
    if (fd >= 0)
        return NativeFd(static_cast<int>(fd));
    const int err = errno;
    if (err == ENOSYS || err == E2BIG) {
        openat2_missing.store(true, std::memory_order_relaxed);
        return open_pinned_by_walk(map, path, flags);
    }
    // A sandbox that filters the call, or a kernel that does not know one
    // of its options, says EPERM or EINVAL: the walk decides then.
    if (err == EPERM || err == EINVAL)
        return open_pinned_by_walk(map, path, flags);
    return errno_error(path, err);
}

Result<NativeFd> open_pinned(const DriveMap& map, const std::string& path, int flags)
{
    if (openat2_missing.load(std::memory_order_relaxed))
        return open_pinned_by_walk(map, path, flags);
    auto root = open_drive_folder(map, path);
    if (!root)
        return root.error();
    return open_pinned_beneath(map, root->get(), path, flags);
}

}  // namespace sorvane::linux_fs
