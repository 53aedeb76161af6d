// Files the program appends to (the journal), on the Linux stand-in.
#include "LinuxPlatform.h"

#include "AppendFile.h"
#include "LinuxPinnedPath.h"
#include "NativeFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

using linux_fs::errno_error;

SysError not_a_regular_file(const std::string& path, int code)
{
    SysError e = errno_error(path, code);
    e.message = "not a regular file (a link, a pipe, a device or a folder has its name): never written to";
    return e;
}

std::string joined(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

class LinuxAppendFile : public AppendFile {
public:
    LinuxAppendFile(NativeFd folder, NativeFd file, std::string folder_path, std::string name,
                    const struct stat& st)
        : folder_(std::move(folder)), file_(std::move(file)), folder_path_(std::move(folder_path)),
          name_(std::move(name)), path_(joined(folder_path_, name_)), device_(st.st_dev), inode_(st.st_ino)
    {
    }

    Status append(const std::string& bytes) override
    {
        ssize_t n = -1;
        do {
            n = ::write(file_.get(), bytes.data(), bytes.size());
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            return errno_error(path_, errno);
        if (static_cast<std::size_t>(n) != bytes.size())
            return errno_error(path_, ENOSPC);  // the rest would be a second write: a torn line
        return {};
    }

    Result<bool> try_lock() override
    {
        while (::flock(file_.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK)
                return false;
            if (errno != EINTR)
                return errno_error(path_, errno);
        }
        return true;
    }

    void unlock() override { ::flock(file_.get(), LOCK_UN); }

    Result<bool> still_named() override
    {
        struct stat st {};
        if (::fstatat(folder_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                return false;
            return errno_error(path_, errno);
        }
        return st.st_dev == device_ && st.st_ino == inode_;
    }

    Result<std::uint64_t> size() override
    {
        struct stat st {};
        if (::fstat(file_.get(), &st) != 0)
            return errno_error(path_, errno);
        return static_cast<std::uint64_t>(st.st_size);
    }

    Status rename_to(const std::string& name) override
    {
        // Called under the lock, right after still_named(): the name is this file's.
        if (::renameat(folder_.get(), name_.c_str(), folder_.get(), name.c_str()) != 0)
            return errno_error(path_, errno);
        name_ = name;
        path_ = joined(folder_path_, name_);
        return {};
    }

    const std::string& path() const override { return path_; }

private:
    NativeFd folder_;
    NativeFd file_;
    std::string folder_path_;
    std::string name_;
    std::string path_;
    dev_t device_;
    ino_t inode_;
};

}  // namespace

Result<std::unique_ptr<AppendFile>> LinuxPlatform::open_append_file(const std::string& native_folder,
                                                                      const std::string& name)
{
    const std::string path = joined(native_folder, name);
    NativeFd folder(::open(native_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return errno_error(path, errno);
    // O_NOFOLLOW: a link of that name is refused, whatever it points to.
    // O_NONBLOCK: a pipe of that name must not hang the open (with no reader
    // it fails at once; with one it opens, and is refused below).
    // O_NOCTTY: a terminal of that name must not become this process's own.
    NativeFd file(::openat(folder.get(), name.c_str(),
                           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!file.valid()) {
        const int err = errno;
        if (err == ELOOP || err == ENXIO || err == EISDIR)
            return not_a_regular_file(path, err);
        SysError e = errno_error(path, err);
        // A read-only mount refuses the file as a folder without permission does.
        e.permission_denied = e.permission_denied || err == EROFS;
        return e;
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0)
        return errno_error(path, errno);
    if (!S_ISREG(st.st_mode))
        return not_a_regular_file(path, EINVAL);
    return std::unique_ptr<AppendFile>(
        std::make_unique<LinuxAppendFile>(std::move(folder), std::move(file), native_folder, name, st));
}

}  // namespace sorvane
