#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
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

    // Everything left to read, or nullopt when a read fails or there is more
    // than max_bytes (a file that grows while it is read is refused too).
    std::optional<std::string> read_all(std::size_t max_bytes) const
    {
        std::string text;
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                return text;
            text.append(buf, static_cast<std::size_t>(n));
            if (text.size() > max_bytes)
                return std::nullopt;
        }
    }

private:
    int fd_ = -1;
};

}  // namespace sorvane
