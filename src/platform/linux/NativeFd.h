/*
 * A move-only holder of one descriptor, where -1 means none: moving from it or releasing it leaves
 * -1 behind, so two holders do not close the same descriptor.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace sorvane {

// Owns a POSIX file descriptor and closes it.
class NativeFd {
public:
    NativeFd() = default;
    explicit NativeFd(int fd) : fd_(fd) {}
    ~NativeFd() { reset(); }
    NativeFd(NativeFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    NativeFd& operator=(NativeFd&& other) noexcept
    {
        // Without this test a self-move would close the descriptor it is meant to keep.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    NativeFd(const NativeFd&) = delete;
    NativeFd& operator=(const NativeFd&) = delete;

    bool valid() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Gives the descriptor up unclosed; closing it is then the caller's job.
    int release() { return std::exchange(fd_, -1); }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

}  // namespace sorvane
