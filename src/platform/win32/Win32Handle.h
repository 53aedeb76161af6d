/*
 * Keeps a kernel handle with a single owner: moving passes it on and leaves the source empty, and
 * destruction closes whatever is still held.
 */
#pragma once

#include <utility>

#include <windows.h>

namespace sorvane::win32 {

// Owns a kernel handle (a file or directory opened with CreateFileW) and closes it.
class Win32Handle {
public:
    Win32Handle() = default;
    explicit Win32Handle(HANDLE h) : h_(h) {}
    ~Win32Handle() { reset(); }
    Win32Handle(Win32Handle&& other) noexcept : h_(std::exchange(other.h_, INVALID_HANDLE_VALUE)) {}
    Win32Handle& operator=(Win32Handle&& other) noexcept
    {
        // Without this test a self-move would close the handle it is meant to keep.
        if (this != &other) {
            reset();
            h_ = std::exchange(other.h_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    // CreateFileW fails with INVALID_HANDLE_VALUE, other calls with null; neither may reach
    // CloseHandle.
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }
    void reset()
    {
        if (valid())
            CloseHandle(h_);
        // Makes a second reset, or the destructor after it, do nothing.
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace sorvane::win32
