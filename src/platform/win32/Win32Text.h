#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace sorvane::win32 {

// Conversions between the UTF-8 paths the program speaks and the UTF-16 the
// system takes. They are lossless in both directions: Windows file names are
// arbitrary sequences of 16-bit units, so an unpaired surrogate is carried in
// UTF-8 as its three-byte generalised form (WTF-8) instead of being replaced,
// and converting back restores the very same unit. A name read from a listing
// therefore reaches the same file again when it is measured or removed.
std::wstring to_wide(const std::string& utf8);
std::string to_utf8(const wchar_t* text, std::size_t length);
std::string to_utf8(const std::wstring& text);

// A string from a Win32 call that fills a buffer and, when the buffer is too
// small, answers the size it needs. `call(buffer, size)` returns the count it
// wrote, or the size it needs, or 0 for a failure (the call's last error then
// stands). nullopt on a failure, or when the needed size keeps growing.
template <typename Call>
std::optional<std::wstring> read_growing_string(std::size_t first_size, Call call)
{
    std::wstring buf(first_size, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto n = static_cast<std::size_t>(call(buf.data(), buf.size()));
        if (n == 0)
            return std::nullopt;
        if (n < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.assign(n + 1, L'\0');  // some calls count the terminating NUL, some do not
    }
    return std::nullopt;
}

}  // namespace sorvane::win32
