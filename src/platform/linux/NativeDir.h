#pragma once

#include <dirent.h>
#include <unistd.h>

namespace sorvane {

// Owns a directory stream made from a descriptor (which it then owns too).
class NativeDir {
public:
    explicit NativeDir(int fd) : dir_(fd >= 0 ? ::fdopendir(fd) : nullptr)
    {
        if (fd >= 0 && !dir_)
            ::close(fd);
    }
    ~NativeDir()
    {
        if (dir_)
            ::closedir(dir_);
    }
    NativeDir(const NativeDir&) = delete;
    NativeDir& operator=(const NativeDir&) = delete;

    bool valid() const { return dir_ != nullptr; }
    int fd() const { return dir_ ? ::dirfd(dir_) : -1; }
    dirent* next() { return dir_ ? ::readdir(dir_) : nullptr; }

private:
    DIR* dir_;
};

}  // namespace sorvane
