#pragma once

#include <string>

namespace sorvane {

// Helpers for the Windows paths the engine speaks (UTF-8, single backslashes).
namespace WindowsPath {

// "C:\a" + "b" -> "C:\a\b"; "C:\" + "b" -> "C:\b".
std::string join(const std::string& base, const std::string& name);
// Last component: "C:\a\b.txt" -> "b.txt".
std::string file_name(const std::string& path);
// Resolves "." and ".." and doubled separators of an absolute path, the way
// the system would: "C:\Users\me\Roaming\..\Local\Temp" -> "C:\Users\me\Local\Temp".
// Slashes count as separators. A path that is not absolute ("X:\...") comes
// back empty: the caller must not act on it.
std::string normalize_absolute(const std::string& path);
// Adds the trailing backslash of a drive root when missing: "D:" -> "D:\".
std::string with_trailing_backslash(const std::string& path);
// True for "X:\..." with X a letter.
bool is_absolute(const std::string& path);

bool ends_with(const std::string& text, const std::string& suffix);
// Lower-cases ASCII letters only; other bytes are left as they are.
std::string ascii_lower(const std::string& text);
inline char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace WindowsPath

}  // namespace sorvane
