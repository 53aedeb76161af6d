#pragma once

#include <optional>
#include <string>

namespace sorvane {

// The folder a file manager opens to show `windows_path`: "C:\a\b.txt" ->
// "C:\a", "C:\a" -> "C:\", and a drive root ("C:\", "C:") is its own folder,
// always written "C:\". nullopt unless the path is absolute on a drive letter
// with no "." or ".." component: a relative path would be read against some
// working folder, and ".." could lead off the drive. Doubled and trailing
// backslashes are read as one.
std::optional<std::string> containing_folder(const std::string& windows_path);

// Why containing_folder() gave nothing, for the error the platforms return.
inline constexpr const char* kNotADrivePath = "not an absolute path on a drive";

}  // namespace sorvane
