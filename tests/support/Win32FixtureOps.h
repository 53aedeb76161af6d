#pragma once

#ifdef _WIN32

#include <string>

namespace sorvane::testing::win32 {

// File operations the fixtures need on Windows where the C++ library falls
// short: it does not recognise junctions, so its recursive removal would
// walk into a junction's target, and it has no junctions to make at all.
// Every path here is taken in the extended-length form ("\\?\C:\...").

// "C:\a" -> "\\?\C:\a" (slashes become backslashes).
std::wstring extended(const std::wstring& path);

// A link at `link` to the folder `target`: a directory symbolic link where
// the system allows one, else a junction. False (and nothing left behind)
// when the system makes neither; Wine 8 is such a system.
bool make_directory_link(const std::wstring& link, const std::wstring& target);

// Removes a tree deepest first, clearing read-only attributes; a link or
// junction is removed as itself, never entered.
void remove_tree(const std::wstring& path);

// Whether anything (a link too) is at `path`.
bool entry_exists(const std::wstring& path);

// Whether the process runs under Wine.
bool running_under_wine();

}  // namespace sorvane::testing::win32

#endif
