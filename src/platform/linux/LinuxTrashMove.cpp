// The Linux stand-in's recycle bin for one file: the freedesktop.org Trash.
#include "LinuxPlatform.h"

#include "LinuxPinnedPath.h"

#include <cerrno>
#include <cstdio>
#include <stdio.h>  // renameat2
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

using linux_fs::errno_error;

// The file's own bytes, percent-escaped as the Trash's Path= key wants them.
std::string percent_encoded(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string deletion_date()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
    return buf;
}

// The device of a path that may not exist yet: that of its nearest existing ancestor.
dev_t device_of_nearest(std::string path)
{
    while (true) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            return st.st_dev;
        const auto slash = path.rfind('/');
        if (slash == std::string::npos || path == "/")
            return 0;
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

// The highest folder above `native_dir` on the same file system.
std::string top_directory(std::string native_dir, dev_t device)
{
    while (native_dir != "/") {
        const auto slash = native_dir.rfind('/');
        const std::string up = slash == 0 ? std::string("/") : native_dir.substr(0, slash);
        struct stat st {};
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != device)
            break;
        native_dir = up;
    }
    return native_dir;
}

// Opens (making it when missing) a folder of the bin below `parent`. A link
// in its place is refused, never followed.
Result<NativeFd> open_or_make(int parent, const std::string& name, const std::string& shown)
{
    if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
        return errno_error(shown, errno);
    NativeFd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return errno_error(shown, errno);
    return fd;
}

Result<NativeFd> open_or_make_path(const std::string& native)
{
    // Only the bin's own folders are made; the folders above it must exist
    // (the data home may be missing on a fresh account: it is made too).
    std::string built = native[0] == '/' ? "/" : "";
    NativeFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::size_t pos = 1;
    while (pos < native.size()) {
        std::size_t next = native.find('/', pos);
        if (next == std::string::npos)
            next = native.size();
        const std::string part = native.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty())
            continue;
        built += (built.size() > 1 ? "/" : "") + part;
        auto opened = open_or_make(dir.get(), part, built);
        if (!opened)
            return opened.error();
        dir = std::move(*opened);
    }
    return dir;
}

struct TrashPlace {
    std::string native;       // the bin's folder
    std::string path_prefix;  // what the Path= key is relative to: "" for absolute paths
};

}  // namespace

Status LinuxPlatform::move_to_recycle_bin(const std::string& path)
{
    auto parent = linux_fs::open_parent_pinned(map_, path);
    if (!parent)
        return parent.error();
    const int parent_fd = parent->first.get();
    const std::string& name = parent->second;
    struct stat st {};
    if (::fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno_error(path, errno);
    const std::string native = *map_.to_native(path);

    // The home bin serves the file system the home lies on; any other file
    // goes to the bin at the top of its own file system, so that the move is
    // always a rename.
    std::string data_home;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data_home = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        data_home = std::string(home) + "/.local/share";
    TrashPlace place;
    if (!data_home.empty() && device_of_nearest(data_home) == st.st_dev) {
        place.native = data_home + "/Trash";
    } else {
        const auto slash = native.rfind('/');
        const std::string top = top_directory(slash == 0 ? "/" : native.substr(0, slash), st.st_dev);
        place.native = (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(::getuid());
        place.path_prefix = top == "/" ? std::string("/") : top + "/";
    }

    auto trash = open_or_make_path(place.native);
    if (!trash)
        return trash.error();
    struct stat trash_st {};
    if (::fstat(trash->get(), &trash_st) != 0)
        return errno_error(place.native, errno);
    if (trash_st.st_dev != st.st_dev)
        return errno_error(path, EXDEV);  // a rename could not move it; a copy is never made
    auto files = open_or_make(trash->get(), "files", place.native + "/files");
    if (!files)
        return files.error();
    auto info = open_or_make(trash->get(), "info", place.native + "/info");
    if (!info)
        return info.error();

    std::string recorded = native;
    if (!place.path_prefix.empty() && recorded.compare(0, place.path_prefix.size(), place.path_prefix) == 0)
        recorded = recorded.substr(place.path_prefix.size());
    const std::string content =
        "[Trash Info]\nPath=" + percent_encoded(recorded) + "\nDeletionDate=" + deletion_date() + "\n";

    // The .trashinfo is made first, exclusively: whoever makes it owns the
    // name in files/ too.
    for (int attempt = 1; attempt <= 10000; ++attempt) {
        const std::string trash_name = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string info_name = trash_name + ".trashinfo";
        NativeFd out(::openat(info->get(), info_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600));
        if (!out.valid()) {
            if (errno == EEXIST)
                continue;
            return errno_error(place.native + "/info/" + info_name, errno);
        }
        struct stat taken {};
        if (::fstatat(files->get(), trash_name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            ::unlinkat(info->get(), info_name.c_str(), 0);  // a stray item without its info holds this name
            continue;
        }
        std::size_t written = 0;
        while (written < content.size()) {
            const ssize_t n = ::write(out.get(), content.data() + written, content.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int err = n < 0 ? errno : EIO;
                ::unlinkat(info->get(), info_name.c_str(), 0);
                return errno_error(place.native + "/info/" + info_name, err);
            }
            written += static_cast<std::size_t>(n);
        }
        if (::close(out.release()) != 0) {
            const int err = errno;
            ::unlinkat(info->get(), info_name.c_str(), 0);
            return errno_error(place.native + "/info/" + info_name, err);
        }
        // Never over an item that took the name meanwhile.
        if (::renameat2(parent_fd, name.c_str(), files->get(), trash_name.c_str(), RENAME_NOREPLACE) != 0) {
            const int err = errno;
            ::unlinkat(info->get(), info_name.c_str(), 0);
            if (err == EEXIST)
                continue;
            return errno_error(path, err);
        }
        return {};
    }
    return errno_error(path, EEXIST);
}

}  // namespace sorvane
