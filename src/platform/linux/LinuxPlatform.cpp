/*
 * Carries out drive, file, trash and environment operations on Linux for callers that name things
 * by Windows paths. The look-up methods turn the path into a native one through map_, stop with
 * not_on_drive() where the map gives none, then make the system call and wrap its errno in a
 * SysError. Removal and clearing the read-only state go through open_parent_pinned() instead and
 * act on a name relative to the folder handle it returns. resolve_location() and resolve_path()
 * make the round trip, from Windows path to native and back. Trash work goes to a LinuxTrash built
 * from map_ for the one call.
 */
#include "LinuxPlatform.h"

#include "ContainingFolder.h"
#include "LinuxDesktopLaunch.h"
#include "LinuxDirectoryReader.h"
#include "LinuxPinnedPath.h"
#include "LinuxTrash.h"
#include "NativeDir.h"
#include "NativeFd.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace sorvane {

namespace {

using linux_fs::errno_error;

// Keeps the ENOENT code, so a caller that tests codes sees an unmapped path as a missing one; only
// the text tells the two apart.
SysError not_on_drive(const std::string& path)
{
    SysError e = errno_error(path, ENOENT);
    e.message = "path lies on no mapped drive";
    return e;
}

FileTime mtime_of(const struct stat& st)
{
    return FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
}

// A Windows path split into the native root of its drive and the components
// below it, so that the components can be opened one at a time.
struct SplitPath {
    std::string root_native;
    std::vector<std::string> components;
};

std::optional<SplitPath> split(const DriveMap& map, const std::string& windows_path)
{
    // The root is looked up on its own, from the two drive characters plus a backslash. The whole
    // path must map as well, so a path the map refuses gives nullopt here rather than a list of
    // components.
    const auto root_native = map.to_native(windows_path.substr(0, 2) + "\\");
    if (!root_native || !map.to_native(windows_path))
        return std::nullopt;
    SplitPath out;
    out.root_native = *root_native;
    std::size_t pos = 2;
    // Empty pieces are skipped, which drops the separator after the colon. For C:\Users\me the
    // search from 2 finds the backslash at 2 and stores nothing, from 3 it stores "Users", and
    // from 9 it finds none and stores "me" up to the end at 11. pos is then 12 and the loop stops.
    // A bare root gives no components.
    while (pos < windows_path.size()) {
        std::size_t next = windows_path.find('\\', pos);
        if (next == std::string::npos)
            next = windows_path.size();
        if (next > pos)
            out.components.push_back(windows_path.substr(pos, next - pos));
        pos = next + 1;
    }
    return out;
}

std::string native_home()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string();
}

}  // namespace

LinuxPlatform::LinuxPlatform() : map_(DriveMap::from_environment(&warnings_)) {}

// Each drive's folder is resolved once, here, as the map read from the
// environment is: the Windows form of a real path is then a plain look-up.
LinuxPlatform::LinuxPlatform(DriveMap map) : map_(map.resolved()) {}

Result<std::vector<std::string>> LinuxPlatform::list_drive_roots()
{
    return map_.roots();
}

bool LinuxPlatform::drive_exists(const std::string& root)
{
    const auto native = map_.to_native(root);
    struct stat st {};
    // stat() follows links, so a drive mapped to a link that leads to a folder exists, while one
    // mapped to a file does not.
    return native && ::stat(native->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LinuxPlatform::drive_enumeration_available()
{
    return true;
}

Result<bool> LinuxPlatform::is_elevated()
{
    return ::geteuid() == 0;
}

Status LinuxPlatform::set_dpi_awareness()
{
    return {};  // nothing to do: the toolkit handles scaling here
}

Result<DiskUsage> LinuxPlatform::query_disk_usage(const std::string& root)
{
    const auto native = map_.to_native(root);
    if (!native)
        return not_on_drive(root);
    struct statvfs vfs {};
    if (::statvfs(native->c_str(), &vfs) != 0)
        return errno_error(root, errno);
    DiskUsage usage;
    // f_blocks and f_bfree count units of f_frsize, not of f_bsize. The cast comes first so that
    // the product is formed in 64 bits.
    usage.total = static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    // f_bfree includes the blocks held back for root, so `used` below covers only blocks that are
    // really taken. With units of 4096, 1000 blocks and 400 of them free, total is 4096000, free
    // 1638400 and used 2457600.
    usage.free = static_cast<std::uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    usage.used = usage.total - usage.free;
    return usage;
}

std::vector<std::string> LinuxPlatform::trash_directories() const
{
    return LinuxTrash(map_).bin_paths();
}

bool LinuxPlatform::recycle_bin_available()
{
    return true;
}

Result<RecycleBinListing> LinuxPlatform::list_recycle_bin()
{
    // A bin that cannot be read does not fail the call: it is entered in the listing's
    // `unreadable` and the other bins are still listed.
    return LinuxTrash(map_).list();
}

Result<RecycleBinEmptying> LinuxPlatform::empty_recycle_bin(const RecycleBinFilter& may_go)
{
    // Failures come back inside the result, as a count and the first error, so one item that stays
    // does not stop the rest. An empty filter lets every item go.
    return LinuxTrash(map_).empty(may_go);
}

std::vector<std::string> LinuxPlatform::recycle_bin_folders()
{
    std::vector<std::string> out;
    // bin_folders() also names places where no bin exists yet. Those on no drive have no Windows
    // form and drop out, and two drives on one folder would name it twice, so only the first is
    // kept, in order.
    for (const std::string& native : LinuxTrash(map_).bin_folders()) {
        auto windows = map_.to_windows(native);
        if (windows && std::find(out.begin(), out.end(), *windows) == out.end())
            out.push_back(std::move(*windows));
    }
    return out;
}

Status LinuxPlatform::open_with_default_app(const std::string& native_path)
{
    return linux_fs::start_xdg_open(native_path);
}

Status LinuxPlatform::show_in_folder(const std::string& path)
{
    const auto folder = containing_folder(path);
    if (!folder) {
        SysError e = errno_error(path, EINVAL);
        e.message = kNotADrivePath;
        return e;
    }
    const auto native = map_.to_native(*folder);
    if (!native)
        return not_on_drive(path);
    // The opener would report a missing folder in a window of its own, or
    // open something else: look first, and start nothing for a folder that
    // is gone. xdg-open cannot select an item, so the folder itself is shown.
    struct stat st {};
    int err = 0;
    if (::stat(native->c_str(), &st) != 0)
        err = errno;
    else if (!S_ISDIR(st.st_mode))
        err = ENOTDIR;
    if (err != 0) {
        SysError e = errno_error(*folder, err);
        // Both codes mean that there is no folder to show. Others, such as EACCES, keep the
        // system's own text, because the folder may well be there.
        if (err == ENOENT || err == ENOTDIR)
            e.message = "the folder no longer exists";
        return e;
    }
    return linux_fs::start_xdg_open(*native);
}

std::optional<std::string> LinuxPlatform::environment_variable(const std::string& name)
{
    const char* raw = std::getenv(name.c_str());
    // A variable set to nothing counts as unset here; environment_variable_set() is the one that
    // tells the two apart.
    if (!raw || !*raw)
        return std::nullopt;
    const std::string value(raw);
    if (value[0] == '/')
        return map_.to_windows(value);  // a native path: only meaningful on a mapped drive
    return value;
}

std::optional<std::string> LinuxPlatform::home_directory()
{
    // A USERPROFILE that is empty, or a native path on no drive, gives nullopt as well and so
    // falls through to HOME.
    if (auto profile = environment_variable("USERPROFILE"))
        return profile;
    const std::string home = native_home();
    if (home.empty())
        return std::nullopt;
    return map_.to_windows(home);
}

std::string LinuxPlatform::system_temp_directory()
{
    const char* tmpdir = std::getenv("TMPDIR");
    // A relative TMPDIR is passed over for /tmp, since it would depend on the working directory.
    // The result is empty when the folder chosen lies on no drive.
    const std::string native = (tmpdir && *tmpdir == '/') ? std::string(tmpdir) : std::string("/tmp");
    return map_.to_windows(native).value_or(std::string());
}

Result<std::string> LinuxPlatform::executable_directory()
{
    char buf[PATH_MAX + 1];
    // readlink() writes no terminating zero, so the string below is built from the returned
    // length. The result is a native path, not a Windows one.
    const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n < 0)
        return errno_error("/proc/self/exe", errno);
    std::string exe(buf, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    // For /opt/x/app this gives /opt/x. A program directly in the root, /app, has its slash at 0
    // and would give an empty string, hence the case for "/".
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

Status LinuxPlatform::set_working_directory(const std::string& native_path)
{
    if (::chdir(native_path.c_str()) != 0)
        return errno_error(native_path, errno);
    return {};
}

Result<std::vector<DirEntry>> LinuxPlatform::list_directory(const std::string& path, bool with_details)
{
    const auto native = map_.to_native(path);
    if (!native)
        return not_on_drive(path);
    // O_NOFOLLOW bears on the last component only: a folder that is itself a link is refused,
    // while links above it are followed.
    NativeFd fd(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return errno_error(path, errno);

    // Roots of other drives that lie directly in this folder: the walk of one
    // drive must not wander into another.
    std::set<std::string> other_roots;
    if (map_.drives().size() > 1) {
        const std::string prefix = *native == "/" ? std::string("/") : *native + "/";
        for (const DriveMap::Drive& d : map_.drives()) {
            // The prefix ends in a slash, so /mntx does not pass for something inside /mnt.
            // Listing /mnt with drives on /mnt/c and /mnt/c/data collects just "c": the second has
            // a further slash after the prefix and lies deeper than this folder.
            if (d.native.size() > prefix.size() && d.native.compare(0, prefix.size(), prefix) == 0 &&
                d.native.find('/', prefix.size()) == std::string::npos)
                other_roots.insert(d.native.substr(prefix.size()));
        }
    }
    return LinuxDirectoryReader().list(fd.get(), path, with_details, other_roots);
}

Result<FileInfo> LinuxPlatform::file_info(const std::string& path)
{
    const auto native = map_.to_native(path);
    if (!native)
        return not_on_drive(path);
    struct stat st {};
    // lstat() describes a link itself, so its size is the length of the target's name and not the
    // size of the target.
    if (::lstat(native->c_str(), &st) != 0)
        return errno_error(path, errno);
    FileInfo info;
    info.type = linux_fs::entry_type_of(st.st_mode);
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mtime = mtime_of(st);
    // Only the owner's write bit counts, whoever is asking; clear_read_only() sets the same bit.
    info.read_only = (st.st_mode & S_IWUSR) == 0;
    return info;
}

Result<std::uint64_t> LinuxPlatform::bytes_on_disk(const std::string& path)
{
    const auto native = map_.to_native(path);
    if (!native)
        return not_on_drive(path);
    struct stat st {};
    if (::lstat(native->c_str(), &st) != 0)
        return errno_error(path, errno);
    // st_blocks counts 512-byte units whatever the file system's block size;
    // a sparse file's holes take none.
    const auto allocated = static_cast<std::uint64_t>(st.st_blocks) * 512u;
    // The smaller of the two: a 100-byte file in 8 units has 4096 bytes allocated and counts 100,
    // while a sparse file of 1 GiB with 16 units counts 8192.
    return std::min(allocated, static_cast<std::uint64_t>(st.st_size));
}

Status LinuxPlatform::remove_file(const std::string& path)
{
    auto parent = linux_fs::open_parent_pinned(map_, path);
    if (!parent)
        return parent.error();
    // Without AT_REMOVEDIR the call refuses a directory, and a link goes itself, not its target.
    // The handle stays on the folder that was walked to, even if its path is renamed meanwhile.
    if (::unlinkat(parent->first.get(), parent->second.c_str(), 0) != 0)
        return errno_error(path, errno);
    return {};
}

Status LinuxPlatform::remove_directory(const std::string& path)
{
    auto parent = linux_fs::open_parent_pinned(map_, path);
    if (!parent)
        return parent.error();
    const int dirfd = parent->first.get();
    const char* name = parent->second.c_str();
    struct stat st {};
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno_error(path, errno);
    // A link to a directory goes as a link; its target is never touched. Any
    // other entry is refused, as RemoveDirectoryW refuses a file.
    if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode))
        return errno_error(path, ENOTDIR);
    // unlinkat() needs the flag for a directory and fails with it for anything else. A directory
    // that still has entries is refused by the system, so callers must empty it first.
    const int flags = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
    if (::unlinkat(dirfd, name, flags) != 0)
        return errno_error(path, errno);
    return {};
}

// Sets the owner's write bit, through a handle on the entry where it can be opened. An entry that
// cannot be opened, such as a file without read permission, is changed by name relative to the
// parent's handle instead.
Status LinuxPlatform::clear_read_only(const std::string& path)
{
    auto parent = linux_fs::open_parent_pinned(map_, path);
    if (!parent)
        return parent.error();
    const int dirfd = parent->first.get();
    const char* name = parent->second.c_str();
    // Open the entry itself without following it, so that chmod can never
    // land on a link's target.
    NativeFd fd(::openat(dirfd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.valid()) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            return errno_error(path, errno);
        // The mask drops the file type and keeps the set-id and sticky bits along with the
        // permissions: 0100444 becomes 0444, then 0644. An entry that is already writable is left
        // alone.
        if ((st.st_mode & S_IWUSR) == 0 && ::fchmod(fd.get(), (st.st_mode & 07777) | S_IWUSR) != 0)
            return errno_error(path, errno);
        return {};
    }
    if (errno == ELOOP)
        return {};  // a link: it has no attribute of its own to clear
    // Saved before fstatat() can overwrite errno; if the entry cannot be looked at either, the
    // failed open is what gets reported.
    const int open_error = errno;
    struct stat st {};
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno_error(path, open_error);
    // The open failed, but the bit is already there, so nothing is left to do and the failure does
    // not matter.
    if ((st.st_mode & S_IWUSR) != 0)
        return {};
    if (::fchmodat(dirfd, name, (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
        return errno_error(path, errno);
    return {};
}

// Follows links in the folders above the location but refuses one at the location itself. With C:
// on /mnt/c, C:\a\b has /mnt/c/a resolved by realpath(), then b examined in the folder found and
// added to its path.
Result<std::string> LinuxPlatform::resolve_location(const std::string& path)
{
    const auto parts = split(map_, path);
    if (!parts)
        return not_on_drive(path);
    // realpath() would quietly resolve these, and a ".." could climb above the drive's root.
    for (const std::string& c : parts->components) {
        if (c == "." || c == "..")
            return errno_error(path, EINVAL);
    }
    // The folders above the location: resolved by the system, links and all.
    std::string parent = parts->root_native;
    // Stops before the last component. Written as i + 1 < size() because size() - 1 would wrap
    // around for a bare drive root, which has no components.
    for (std::size_t i = 0; i + 1 < parts->components.size(); ++i)
        parent += (parent == "/" ? "" : "/") + parts->components[i];
    // Given no buffer, realpath() allocates one, which must be released with free() once it has
    // been copied.
    char* resolved = ::realpath(parent.c_str(), nullptr);
    if (!resolved)
        return errno_error(path, errno);
    std::string real(resolved);
    std::free(resolved);

    if (!parts->components.empty()) {
        // The location itself is looked at, never followed.
        const std::string& last = parts->components.back();
        NativeFd dir(::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dir.valid())
            return errno_error(path, errno);
        struct stat st {};
        if (::fstatat(dir.get(), last.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno_error(path, errno);
        // Tested before the type check below, which would otherwise report a link as ENOTDIR.
        if (S_ISLNK(st.st_mode)) {
            SysError e = errno_error(path, ELOOP);
            e.message = "the location is a link, which is never followed";
            return e;
        }
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            return errno_error(path, ENOTDIR);
        real += (real == "/" ? "" : "/") + last;
    }
    // A link above the location may have led to another drive, whose path is then returned, or off
    // all drives, which is an error.
    const auto windows = map_.to_windows(real);
    if (!windows)
        return not_on_drive(path);
    return *windows;
}

// Unlike resolve_location(), follows a link in the last component too. realpath() needs the whole
// path to exist, so a missing component is an error.
Result<std::string> LinuxPlatform::resolve_path(const std::string& path)
{
    const auto parts = split(map_, path);
    if (!parts)
        return not_on_drive(path);
    for (const std::string& c : parts->components) {
        if (c == "." || c == "..")
            return errno_error(path, EINVAL);
    }
    std::string native = parts->root_native;
    for (const std::string& c : parts->components)
        native += (native.back() == '/' ? "" : "/") + c;
    char* resolved = ::realpath(native.c_str(), nullptr);
    if (!resolved)
        return errno_error(path, errno);
    const std::string real(resolved);
    std::free(resolved);
    const auto windows = map_.to_windows(real);
    if (!windows)
        return not_on_drive(path);
    return *windows;
}

std::optional<std::string> LinuxPlatform::windows_path_of(const std::string& host_path)
{
    return map_.to_windows(host_path);
}

bool LinuxPlatform::environment_variable_set(const std::string& name)
{
    // True also for a variable set to an empty value, which environment_variable() reports as
    // nullopt.
    return std::getenv(name.c_str()) != nullptr;
}

std::unique_ptr<PlatformServices> make_native_platform()
{
    return std::make_unique<LinuxPlatform>();
}

}  // namespace sorvane
