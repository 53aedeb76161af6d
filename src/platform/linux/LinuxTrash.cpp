#include "LinuxTrash.h"

#include "LinuxPinnedPath.h"
#include "LinuxTrashInfo.h"
#include "NativeDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace sorvane {

namespace {

constexpr int kDirOpen = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

using linux_fs::errno_error;

bool is_dot_or_dotdot(const char* n)
{
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

// An entry as it is, never what a link points to, and without triggering an
// automount.
bool stat_entry(int dirfd, const char* name, struct statx& sx)
{
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name ? 0 : AT_EMPTY_PATH);
    return ::statx(dirfd, name, flags, STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MNT_ID, &sx) == 0;
}

// The mount a bin lies on. Everything of another file system, and every
// mount point of the same one (a bind mount), is a leaf of the bin's walks:
// never entered, never counted, never removed.
struct HomeMount {
    dev_t dev = 0;
    std::optional<std::uint64_t> mount_id;
};

HomeMount home_mount_of(const struct statx& sx)
{
    HomeMount home;
    home.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if (sx.stx_mask & STATX_MNT_ID)
        home.mount_id = sx.stx_mnt_id;
    return home;
}

bool is_mount_point(const struct statx& sx, const HomeMount& home)
{
    if (makedev(sx.stx_dev_major, sx.stx_dev_minor) != home.dev)
        return true;
    if ((sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    return home.mount_id && (sx.stx_mask & STATX_MNT_ID) && sx.stx_mnt_id != *home.mount_id;
}

bool same_entry(const struct stat& st, const struct statx& sx)
{
    return st.st_dev == makedev(sx.stx_dev_major, sx.stx_dev_minor) && st.st_ino == sx.stx_ino;
}

// Opens the folder `name` found as `sx`, refusing anything that was swapped
// in between the look and the open.
NativeFd open_seen_dir(int dirfd, const char* name, const struct statx& sx)
{
    NativeFd fd(::openat(dirfd, name, kDirOpen));
    struct stat st {};
    if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !same_entry(st, sx))) {
        fd.reset();
        errno = ESTALE;
    }
    return fd;
}

// The names in an open folder. A listing cut short is no listing.
std::optional<std::vector<std::string>> read_names(int fd)
{
    NativeDir dir(::dup(fd));
    if (!dir.valid())
        return std::nullopt;
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        dirent* e = dir.next();
        if (!e)
            break;
        if (!is_dot_or_dotdot(e->d_name))
            names.emplace_back(e->d_name);
    }
    if (errno != 0)
        return std::nullopt;
    return names;
}

enum class Action { Measure, Remove };

struct ItemOutcome {
    bool vanished = false;   // gone before it was looked at
    bool whole = true;       // Measure: its size is known; Remove: all of it went
    std::uint64_t bytes = 0;
    std::optional<SysError> error;
};

// Measures or removes one item of a bin's files/ folder, deepest first,
// without recursion: each level keeps its own name and the names still to
// visit, and the one open folder is left for its parent through "..",
// checked to be the folder it came from. Memory grows with the depth only
// by the names on the way, descriptors not at all; a path is built only
// for an error.
class ItemWalk {
public:
    ItemWalk(int files_fd, std::string files_path, HomeMount home, Action action)
        : files_fd_(files_fd), files_path_(std::move(files_path)), home_(home), action_(action)
    {
    }

    ItemOutcome run(const std::string& name);

private:
    struct Level {
        std::string name;
        dev_t dev = 0;
        ino_t ino = 0;
        std::vector<std::string> pending;
        bool kept = false;  // something below it stayed
    };

    void visit_child(const std::string& child);
    void leave_level();
    void note(const std::string& child, int err);
    std::string path_of(const std::string& child) const;

    int files_fd_;
    std::string files_path_;
    HomeMount home_;
    Action action_;
    std::string item_;
    std::vector<Level> levels_;
    NativeFd current_;
    ItemOutcome out_;
    bool lost_ = false;  // the tree moved away while it was walked
};

ItemOutcome ItemWalk::run(const std::string& name)
{
    item_ = name;
    struct statx top {};
    if (!stat_entry(files_fd_, name.c_str(), top)) {
        if (errno == ENOENT) {
            out_.vanished = true;
        } else {
            note(std::string(), errno);
            out_.whole = false;
        }
        return out_;
    }
    if (is_mount_point(top, home_)) {
        out_.whole = false;
        if (action_ == Action::Remove)
            note(std::string(), EBUSY);
        return out_;
    }
    if (!S_ISDIR(top.stx_mode)) {
        if (action_ == Action::Remove && ::unlinkat(files_fd_, name.c_str(), 0) != 0) {
            if (errno == ENOENT) {
                out_.vanished = true;
            } else {
                note(std::string(), errno);
                out_.whole = false;
            }
            return out_;
        }
        out_.bytes = top.stx_size;
        return out_;
    }
    current_ = open_seen_dir(files_fd_, name.c_str(), top);
    Level first;
    first.name = name;
    first.dev = makedev(top.stx_dev_major, top.stx_dev_minor);
    first.ino = top.stx_ino;
    std::optional<std::vector<std::string>> names;
    if (current_.valid())
        names = read_names(current_.get());
    if (!names) {
        note(std::string(), errno ? errno : EIO);
        out_.whole = action_ == Action::Measure;  // what could be read counts 0
        return out_;
    }
    first.pending = std::move(*names);
    levels_.push_back(std::move(first));
    while (!levels_.empty() && !lost_) {
        if (levels_.back().pending.empty()) {
            leave_level();
            continue;
        }
        const std::string child = std::move(levels_.back().pending.back());
        levels_.back().pending.pop_back();
        visit_child(child);
    }
    if (lost_)
        out_.whole = false;
    levels_.clear();
    current_.reset();
    return out_;
}

void ItemWalk::visit_child(const std::string& child)
{
    Level& level = levels_.back();
    struct statx sx {};
    if (!stat_entry(current_.get(), child.c_str(), sx)) {
        if (errno != ENOENT) {
            note(child, errno);
            level.kept = true;
        }
        return;
    }
    if (is_mount_point(sx, home_)) {
        // Another file system, or a bind mount: not the bin's to count or
        // to empty. Its folder cannot go while it is mounted.
        if (action_ == Action::Remove) {
            note(child, EBUSY);
            level.kept = true;
        }
        return;
    }
    if (!S_ISDIR(sx.stx_mode)) {
        if (action_ == Action::Measure) {
            out_.bytes += sx.stx_size;
        } else if (::unlinkat(current_.get(), child.c_str(), 0) == 0) {
            out_.bytes += sx.stx_size;
        } else if (errno != ENOENT) {
            note(child, errno);
            level.kept = true;
        }
        return;
    }
    NativeFd next = open_seen_dir(current_.get(), child.c_str(), sx);
    std::optional<std::vector<std::string>> names;
    if (next.valid())
        names = read_names(next.get());
    if (!names) {
        if (errno != ENOENT) {
            note(child, errno ? errno : EIO);
            level.kept = true;
        }
        return;
    }
    Level below;
    below.name = child;
    below.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    below.ino = sx.stx_ino;
    below.pending = std::move(*names);
    current_ = std::move(next);
    levels_.push_back(std::move(below));  // `level` is not used past this point
}

void ItemWalk::leave_level()
{
    Level done = std::move(levels_.back());
    levels_.pop_back();
    if (levels_.empty()) {
        current_.reset();
        if (done.kept) {
            out_.whole = action_ == Action::Measure;
        } else if (action_ == Action::Remove && ::unlinkat(files_fd_, done.name.c_str(), AT_REMOVEDIR) != 0 &&
                   errno != ENOENT) {
            note(std::string(), errno);
            out_.whole = false;
        }
        return;
    }
    NativeFd up(::openat(current_.get(), "..", kDirOpen));
    struct stat st {};
    const Level& parent = levels_.back();
    if (!up.valid() || ::fstat(up.get(), &st) != 0 || st.st_dev != parent.dev || st.st_ino != parent.ino) {
        // The folder was moved elsewhere while it was walked: its parent is
        // no longer above it, and nothing more of this item is touched.
        levels_.push_back(std::move(done));
        note(std::string(), ESTALE);
        lost_ = true;
        return;
    }
    current_ = std::move(up);
    Level& above = levels_.back();
    if (done.kept) {
        above.kept = true;
    } else if (action_ == Action::Remove && ::unlinkat(current_.get(), done.name.c_str(), AT_REMOVEDIR) != 0 &&
               errno != ENOENT) {
        const int err = errno;
        note(done.name, err);
        above.kept = true;
    }
}

void ItemWalk::note(const std::string& child, int err)
{
    if (!out_.error && action_ == Action::Remove)
        out_.error = errno_error(path_of(child), err);
}

std::string ItemWalk::path_of(const std::string& child) const
{
    std::string path = files_path_;
    if (levels_.empty())
        path += "/" + item_;
    for (const Level& level : levels_)
        path += "/" + level.name;
    if (!child.empty())
        path += "/" + child;
    return path;
}

std::string native_home()
{
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) : std::string();
}

// Opens `names` one after another below `fd`, following none of them.
NativeFd open_below(int fd, std::initializer_list<const char*> names)
{
    NativeFd current;
    int at = fd;
    for (const char* name : names) {
        NativeFd next(::openat(at, name, kDirOpen));
        if (!next.valid())
            return NativeFd();
        current = std::move(next);
        at = current.get();
    }
    return current;
}

}  // namespace

std::vector<LinuxTrash::Bin> LinuxTrash::open_bins() const
{
    std::vector<Bin> candidates;
    // The home folder, XDG_DATA_HOME and the drive roots are configuration,
    // opened as the system resolves them; every step below them is not
    // followed.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') {
        NativeFd base(::open(xdg, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (base.valid())
            candidates.push_back({std::string(xdg) + "/Trash", open_below(base.get(), {"Trash"}), std::string(xdg)});
    } else if (!native_home().empty()) {
        NativeFd base(::open(native_home().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (base.valid())
            candidates.push_back({native_home() + "/.local/share/Trash",
                                  open_below(base.get(), {".local", "share", "Trash"}),
                                  native_home() + "/.local/share"});
    }
    const std::string uid = std::to_string(::getuid());
    for (const DriveMap::Drive& d : map_.drives()) {
        NativeFd root(::open(d.native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid())
            continue;
        const std::string base = d.native == "/" ? std::string() : d.native;
        candidates.push_back(
            {base + "/.Trash-" + uid, open_below(root.get(), {(".Trash-" + uid).c_str()}), d.native});
        // A shared .Trash counts only when nobody could have put it there
        // for us: a real folder (the open follows no link) with the sticky
        // bit, so that no user can take another's folder in it.
        NativeFd shared = open_below(root.get(), {".Trash"});
        struct stat st {};
        if (shared.valid() && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX))
            candidates.push_back({base + "/.Trash/" + uid, open_below(shared.get(), {uid.c_str()}), d.native});
    }
    // The same folder can be reached twice (a drive inside the home, two
    // letters on one folder): keep each real folder once.
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<Bin> out;
    for (Bin& c : candidates) {
        struct stat st {};
        if (!c.fd.valid() || ::fstat(c.fd.get(), &st) != 0)
            continue;
        if (seen.insert({st.st_dev, st.st_ino}).second)
            out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::string> LinuxTrash::bin_paths() const
{
    std::vector<std::string> out;
    for (const Bin& bin : open_bins())
        out.push_back(bin.path);
    return out;
}

namespace {

// ".Trash-1000": a bin of the user with that uid.
bool is_user_trash_name(const std::string& name)
{
    static const std::string prefix = ".Trash-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::string> LinuxTrash::bin_folders() const
{
    std::vector<std::string> out;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/')
        out.push_back(std::string(xdg) + "/Trash");
    else if (!native_home().empty())
        out.push_back(native_home() + "/.local/share/Trash");
    const std::string own = ".Trash-" + std::to_string(::getuid());
    for (const DriveMap::Drive& d : map_.drives()) {
        const std::string base = d.native == "/" ? std::string() : d.native;
        out.push_back(base + "/.Trash");
        out.push_back(base + "/" + own);
        NativeFd root(::open(d.native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!root.valid())
            continue;
        const auto names = read_names(root.get());
        if (!names)
            continue;
        for (const std::string& name : *names) {
            if (name != own && is_user_trash_name(name))
                out.push_back(base + "/" + name);
        }
    }
    return out;
}

namespace {

// A bin's files/ folder, open, with the mount it lies on. A bin without
// one is empty; one that is not a real folder (a file, a link) cannot be
// read.
struct FilesFolder {
    NativeFd fd;
    std::string path;
    HomeMount home;
    std::vector<std::string> names;
};

Result<std::optional<FilesFolder>> open_files(int bin_fd, const std::string& bin_path)
{
    FilesFolder files;
    files.path = bin_path + "/files";
    files.fd = NativeFd(::openat(bin_fd, "files", kDirOpen));
    if (!files.fd.valid()) {
        if (errno == ENOENT)
            return std::optional<FilesFolder>();
        return errno_error(files.path, errno);
    }
    struct statx sx {};
    if (!stat_entry(files.fd.get(), "", sx))
        return errno_error(files.path, errno);
    files.home = home_mount_of(sx);
    auto names = read_names(files.fd.get());
    if (!names)
        return errno_error(files.path, errno ? errno : EIO);
    files.names = std::move(*names);
    return std::optional<FilesFolder>(std::move(files));
}

}  // namespace

RecycleBinListing LinuxTrash::list() const
{
    RecycleBinListing listing;
    for (const Bin& bin : open_bins()) {
        auto files = open_files(bin.fd.get(), bin.path);
        if (!files) {
            listing.unreadable.push_back(files.error());
            continue;
        }
        if (!*files)
            continue;
        // Without an info/ folder the items keep only their place in the bin.
        NativeFd info(::openat(bin.fd.get(), "info", kDirOpen));
        for (const std::string& name : (*files)->names) {
            ItemWalk walk((*files)->fd.get(), (*files)->path, (*files)->home, Action::Measure);
            const ItemOutcome outcome = walk.run(name);
            if (outcome.vanished)
                continue;
            RecycleBinItem item;
            item.path = place_of((*files)->path + "/" + name);
            if (outcome.whole)
                item.size = outcome.bytes;
            LinuxTrashInfo::Record record = record_of(info.get(), name, bin);
            item.original_path = std::move(record.original_path);
            item.deleted = record.deleted;
            // Looked at itself: a link in the bin is an item, not the folder it names.
            struct stat st {};
            item.folder =
                ::fstatat((*files)->fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            listing.items.push_back(std::move(item));
        }
    }
    return listing;
}

std::string LinuxTrash::place_of(const std::string& native) const
{
    const auto windows = map_.to_windows(native);
    return windows ? *windows : native;
}

LinuxTrashInfo::Record LinuxTrash::record_of(int info_fd, const std::string& name, const Bin& bin) const
{
    if (info_fd < 0)
        return {};
    LinuxTrashInfo::Record record = LinuxTrashInfo::read(info_fd, name, bin.top);
    // A place on no drive has no Windows name to show.
    if (record.original_path)
        record.original_path = map_.to_windows(*record.original_path);
    return record;
}

std::optional<std::string> LinuxTrash::original_of(int info_fd, const std::string& name, const Bin& bin) const
{
    if (info_fd < 0)
        return std::nullopt;
    // A place on no drive has no Windows name to show.
    const auto native = LinuxTrashInfo::original_path(info_fd, name, bin.top);
    return native ? map_.to_windows(*native) : std::nullopt;
}

RecycleBinEmptying LinuxTrash::empty(const RecycleBinFilter& may_go) const
{
    RecycleBinEmptying result;
    const auto fail = [&result](const SysError& e) {
        ++result.failed;
        if (!result.error)
            result.error = e;
    };
    for (const Bin& bin : open_bins()) {
        auto files = open_files(bin.fd.get(), bin.path);
        if (!files) {
            fail(files.error());
            continue;
        }
        if (!*files)
            continue;
        NativeFd info(::openat(bin.fd.get(), "info", kDirOpen));
        for (const std::string& name : (*files)->names) {
            if (may_go) {
                // Asked before anything of the item is touched.
                RecycleBinItem item;
                item.path = place_of((*files)->path + "/" + name);
                item.original_path = original_of(info.get(), name, bin);
                if (!may_go(item)) {
                    ++result.kept;
                    continue;
                }
            }
            ItemWalk walk((*files)->fd.get(), (*files)->path, (*files)->home, Action::Remove);
            const ItemOutcome outcome = walk.run(name);
            if (outcome.vanished)
                continue;
            if (!outcome.whole) {
                // Its .trashinfo stays: the item is still in the bin.
                fail(outcome.error ? *outcome.error : errno_error((*files)->path + "/" + name, EIO));
                continue;
            }
            ++result.removed;
            result.removed_bytes += outcome.bytes;
            if (info.valid())
                ::unlinkat(info.get(), (name + ".trashinfo").c_str(), 0);
        }
    }
    return result;
}

}  // namespace sorvane
