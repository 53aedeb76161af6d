/*
 * Opens an image file or block device for reading and serves byte ranges from it at absolute
 * offsets; a read either fills the whole buffer or returns an error.
 */
#include "LinuxVolumeSource.h"

#include "LinuxPinnedPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace sorvane {

Result<std::unique_ptr<LinuxVolumeSource>> LinuxVolumeSource::open(const std::string& path)
{
    NativeFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return linux_fs::errno_error(path, errno);
    struct stat st {};
    // Asks the open descriptor rather than the path again, so the answer is about the very file
    // that will be read.
    if (::fstat(fd.get(), &st) != 0)
        return linux_fs::errno_error(path, errno);
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode))
        return linux_fs::errno_error(path, ENOTBLK);
    return std::unique_ptr<LinuxVolumeSource>(new LinuxVolumeSource(std::move(fd), path));
}

Status LinuxVolumeSource::read(std::uint64_t offset, void* buffer, std::size_t size)
{
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        // pread may give fewer bytes than asked, so pointer, offset and size move on together
        // until nothing is left.
        const ssize_t n = ::pread(fd_.get(), out, size, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return linux_fs::errno_error(path_, errno);
        }
        if (n == 0)
            return linux_fs::errno_error(path_, EIO);  // the volume ends before what its table says
        out += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace sorvane
