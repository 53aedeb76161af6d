#pragma once

// Small helpers shared by the Windows platform tests.

#include "Win32Text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace sorvane::testing::win32 {

inline std::wstring extended_path(const std::wstring& path)
{
    return path.compare(0, 4, L"\\\\?\\") == 0 ? path : L"\\\\?\\" + path;
}

// Creates a file of `size` bytes through the wide API, so that any name the
// system accepts (long paths, odd characters) can be made. Returns the
// error code, 0 on success.
inline DWORD create_file(const std::wstring& path, std::uint64_t size)
{
    HANDLE h = CreateFileW(extended_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    const std::vector<char> data(static_cast<std::size_t>(size), 'x');
    DWORD written = 0;
    const BOOL ok = size == 0 || WriteFile(h, data.data(), static_cast<DWORD>(size), &written, nullptr);
    const DWORD err = ok ? 0 : GetLastError();
    CloseHandle(h);
    return err;
}

inline bool create_directory(const std::wstring& path)
{
    return CreateDirectoryW(extended_path(path).c_str(), nullptr) != FALSE;
}

inline bool exists(const std::wstring& path)
{
    return GetFileAttributesW(extended_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string utf8(const std::wstring& text)
{
    return sorvane::win32::to_utf8(text);
}

inline std::wstring wide(const std::string& text)
{
    return sorvane::win32::to_wide(text);
}

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedWideEnv {
public:
    ScopedWideEnv(const wchar_t* name, const std::optional<std::wstring>& value) : name_(name)
    {
        wchar_t buf[32768];
        const DWORD n = GetEnvironmentVariableW(name, buf, 32768);
        if (n > 0 && n < 32768)
            old_ = std::wstring(buf, n);
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    ~ScopedWideEnv() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    ScopedWideEnv(const ScopedWideEnv&) = delete;
    ScopedWideEnv& operator=(const ScopedWideEnv&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

}  // namespace sorvane::testing::win32
