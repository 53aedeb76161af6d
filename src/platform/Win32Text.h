#pragma once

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

}  // namespace sorvane::win32
