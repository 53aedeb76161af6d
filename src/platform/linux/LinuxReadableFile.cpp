/*
 * Opens a regular file for reading by its Windows path and serves reads at given offsets from the
 * open handle. open_for_reading() has the path opened without following links and passes the
 * handle to readable_file(), which checks the type and wraps it in the reader. From then on
 * everything goes through the handle, and the path serves only to name the file in errors.
 */
#include "LinuxPlatform.h"

#include "LinuxReadableFile.h"

#include "LinuxPinnedPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

using linux_fs::errno_error;

// The comparison is strict: a file of exactly 262144 bytes gets no hint.
constexpr off_t kSequentialHintBytes = 256 * 1024;

FileInfo info_of(const struct stat& st)
{
    FileInfo info;
    info.type = S_ISREG(st.st_mode) ? EntryType::File : S_ISDIR(st.st_mode) ? EntryType::Directory
                                                    : S_ISLNK(st.st_mode)   ? EntryType::Link
                                                                            : EntryType::Other;
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.mtime = FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int32_t>(st.st_mtim.tv_nsec)};
    info.read_only = (st.st_mode & S_IWUSR) == 0;
    return info;
}

// Owns the handle. The identity, made of device and inode number, is fixed at construction, while
// info() asks the system anew and so shows a file that has grown since.
class LinuxReadableFile : public ReadableFile {
public:
    LinuxReadableFile(NativeFd fd, std::string path, const struct stat& st)
        : fd_(std::move(fd)), path_(std::move(path))
    {
        identity_.volume = static_cast<std::uint64_t>(st.st_dev);
        identity_.id_low = static_cast<std::uint64_t>(st.st_ino);
    }

    Result<FileInfo> info() override
    {
        struct stat st {};
        if (::fstat(fd_.get(), &st) != 0)
            return errno_error(path_, errno);
        return info_of(st);
    }

    FileIdentity identity() const override { return identity_; }

    // Fills the buffer as far as the file goes, so a count below `size` means the end was reached.
    // Asking for 100 bytes at 950 of a 1000-byte file reads 50, then 0, and returns 50. pread()
    // leaves the handle's position alone, so calls do not depend on each other's order.
    Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t size) override
    {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd_.get(), out + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // Bytes already read in this call are not reported; the caller gets only the
                // error.
                return errno_error(path_, errno);
            }
            if (n == 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    NativeFd fd_;
    std::string path_;
    FileIdentity identity_;
};

}  // namespace

Result<std::unique_ptr<ReadableFile>> linux_fs::readable_file(NativeFd fd, const std::string& path)
{
    struct stat st {};
    // Asked of the handle, not the path, so the type checked is that of the very file that will be
    // read. On a refusal `fd` closes the file as it goes out of scope.
    if (::fstat(fd.get(), &st) != 0)
        return errno_error(path, errno);
    if (!S_ISREG(st.st_mode))
        return errno_error(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    // Of the flags F_SETFL changes only O_NONBLOCK was set: clearing them all
    // makes reads of this regular file wait for the disk as they should.
    ::fcntl(fd.get(), F_SETFL, 0);
    // Read-ahead helps only a file read in several pieces; the duplicate
    // search reads most files in one.
    if (st.st_size > kSequentialHintBytes)
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<ReadableFile>(std::make_unique<LinuxReadableFile>(std::move(fd), path, st));
}

Result<std::unique_ptr<ReadableFile>> LinuxPlatform::open_for_reading(const std::string& path)
{
    auto fd = linux_fs::open_pinned(map_, path, linux_fs::kReadableFileFlags);
    if (!fd)
        return fd.error();
    return linux_fs::readable_file(std::move(*fd), path);
}

}  // namespace sorvane
