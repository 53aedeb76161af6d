#include "LinuxDirectoryReader.h"

#include "LinuxPinnedPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace sorvane {

namespace {

// The record getdents64 fills; the kernel keeps each one 8-byte aligned.
struct LinuxDirent64 {
    std::uint64_t d_ino;
    std::int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

// One buffer per thread, reused by every listing on it: most folders are
// read in one call.
constexpr std::size_t kBufferSize = 256 * 1024;

SysError read_error(const std::string& path, int err)
{
    return linux_fs::errno_error(path, err);
}

bool is_dot_or_dotdot(const char* n)
{
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

// The blocks, the inode and the link count come with the same call: the
// room a file takes and whether its other names lie elsewhere cost nothing more.
constexpr unsigned kDetailFields =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BLOCKS | STATX_INO | STATX_NLINK;
constexpr int kNoFollow = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT;

void fill_details(DirEntry& entry, const struct statx& stx)
{
    entry.stat_ok = true;
    entry.size = stx.stx_size;
    // Seconds and nanoseconds as the file system holds them: no date wraps.
    entry.mtime = FileTime{static_cast<std::int64_t>(stx.stx_mtime.tv_sec),
                           static_cast<std::int32_t>(stx.stx_mtime.tv_nsec)};
    entry.read_only = (stx.stx_mode & S_IWUSR) == 0;
    // 512-byte units whatever the file system's block size.
    if (stx.stx_mask & STATX_BLOCKS)
        entry.allocated = stx.stx_blocks * 512u;
    if (stx.stx_mask & STATX_INO) {
        // The same device number as stat()'s st_dev, which open files report.
        entry.identity_known = true;
        entry.identity.volume = static_cast<std::uint64_t>(makedev(stx.stx_dev_major, stx.stx_dev_minor));
        entry.identity.id_low = stx.stx_ino;
    }
    if (stx.stx_mask & STATX_NLINK)
        entry.links = stx.stx_nlink;
}

// Where the listed directory itself lies, for telling a mount point below it.
struct Self {
    bool known = false;
    std::optional<std::uint64_t> mount_id;
    unsigned dev_major = 0;
    unsigned dev_minor = 0;
};

bool is_mount_point(const struct statx& stx, const Self& self)
{
    // The kernel says so directly (Linux 5.8 on); its mount ID says the same
    // where the attribute is not reported; before either, only a change of
    // device shows, which misses bind mounts of the same file system.
    if ((stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    if ((stx.stx_mask & STATX_MNT_ID) && self.mount_id && stx.stx_mnt_id != *self.mount_id)
        return true;
    return stx.stx_dev_major != self.dev_major || stx.stx_dev_minor != self.dev_minor;
}

}  // namespace

long LinuxDirectoryReader::system_getdents64(int fd, void* buffer, std::size_t size)
{
    return ::syscall(SYS_getdents64, fd, buffer, size);
}

LinuxDirectoryReader::LinuxDirectoryReader(ReadCall read) : read_(std::move(read)) {}

Result<std::vector<DirEntry>> LinuxDirectoryReader::list(int dir_fd, const std::string& shown_path, bool with_details,
                                                         const std::set<std::string>& leaves) const
{
    thread_local std::vector<char> buffer;
    if (buffer.size() < kBufferSize)
        buffer.resize(kBufferSize);

    Self self;
    const auto know_self = [&]() -> bool {
        if (self.known)
            return true;
        struct statx stx {};
        if (::statx(dir_fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_MNT_ID, &stx) != 0)
            return false;
        if (stx.stx_mask & STATX_MNT_ID)
            self.mount_id = stx.stx_mnt_id;
        self.dev_major = stx.stx_dev_major;
        self.dev_minor = stx.stx_dev_minor;
        self.known = true;
        return true;
    };

    std::vector<DirEntry> entries;
    for (;;) {
        const long n = read_(dir_fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0)
            return read_error(shown_path, errno);  // cut short: what was read is not the folder
        // A record with a short name takes 24 bytes: room for this batch at once.
        const std::size_t needed = entries.size() + static_cast<std::size_t>(n) / 24;
        if (needed > entries.capacity())
            entries.reserve(std::max(needed, 2 * entries.capacity()));
        for (long pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer.data() + pos);
            pos += d->d_reclen;
            const char* name = d->d_name;
            if (is_dot_or_dotdot(name))
                continue;
            if (std::strchr(name, '\\'))
                continue;  // no Windows form: never counted, never removed

            DirEntry entry;
            entry.name = name;
            unsigned want = 0;
            switch (d->d_type) {
            case DT_REG:
                entry.type = EntryType::File;
                if (with_details)
                    want = kDetailFields;
                break;
            case DT_LNK: entry.type = EntryType::Link; break;
            case DT_DIR:
            case DT_UNKNOWN:
                // A directory is entered only once it is known not to be a mount point.
                entry.type = EntryType::Directory;
                want = STATX_TYPE | STATX_MNT_ID | (with_details ? kDetailFields : 0);
                break;
            default: entry.type = EntryType::Other; break;
            }
            if (want) {
                struct statx stx {};
                if (::statx(dir_fd, name, kNoFollow, want, &stx) != 0) {
                    if (errno == ENOENT)
                        continue;  // gone while listing
                    if (entry.type == EntryType::Directory)
                        entry.type = EntryType::Other;  // cannot tell whether it is a mount point: stay out
                } else {
                    // The entry may have been replaced since it was listed: the
                    // call made on it now decides.
                    entry.type = linux_fs::entry_type_of(stx.stx_mode);
                    if (entry.type == EntryType::Directory) {
                        if (!know_self()) {
                            entry.type = EntryType::Other;
                        } else if (is_mount_point(stx, self) || leaves.count(entry.name)) {
                            entry.type = EntryType::Other;
                            entry.mount_point = true;
                        }
                    }
                    if (with_details)
                        fill_details(entry, stx);
                }
            }
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

}  // namespace sorvane
