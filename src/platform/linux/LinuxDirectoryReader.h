#pragma once

#include "PlatformServices.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace sorvane {

// Lists one open directory the fast way: getdents64 into a large buffer, and
// statx relative to the directory only where the entry's type does not answer
// already (a file's size and time when details are asked; for a directory,
// whether it is a mount point). Links, devices and the like cost no call.
class LinuxDirectoryReader {
public:
    // The getdents64 call: returns bytes read, 0 at the end, -1 with errno.
    // Tests put a failing one in its place.
    using ReadCall = std::function<long(int fd, void* buffer, std::size_t size)>;
    static long system_getdents64(int fd, void* buffer, std::size_t size);

    explicit LinuxDirectoryReader(ReadCall read = &system_getdents64);

    // Lists the directory open as `dir_fd` (which stays the caller's), naming
    // it `shown_path` in errors. A directory that is a mount point of any
    // file system (a bind mount of this one included) comes out as Other,
    // and so does one named in `leaves` (another drive's root): both marked
    // as mount points. A read error
    // at any point fails the whole listing: a listing cut short is no listing.
    Result<std::vector<DirEntry>> list(int dir_fd, const std::string& shown_path, bool with_details,
                                       const std::set<std::string>& leaves) const;

private:
    ReadCall read_;
};

}  // namespace sorvane
