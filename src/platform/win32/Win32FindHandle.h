/*
 * Closes a directory search when its scope ends, and cannot be copied, so that FindClose runs once
 * for each search.
 */
#pragma once

#include <windows.h>

namespace sorvane::win32 {

// Owns a directory search started with FindFirstFileExW.
class Win32FindHandle {
public:
    explicit Win32FindHandle(HANDLE h) : h_(h) {}
    ~Win32FindHandle()
    {
        if (valid())
            FindClose(h_);
    }
    Win32FindHandle(const Win32FindHandle&) = delete;
    Win32FindHandle& operator=(const Win32FindHandle&) = delete;

    // A failed FindFirstFileExW returns INVALID_HANDLE_VALUE, not null.
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

}  // namespace sorvane::win32
