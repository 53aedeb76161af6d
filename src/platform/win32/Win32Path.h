#pragma once

#include "Result.h"

#include <string>
#include <vector>

namespace sorvane::win32 {

// A path in the extended-length form that every file-system call gets:
// "\\?\C:\a\b" or "\\?\UNC\server\share\a\b". The system does not normalise
// such a path, so this class does what it would otherwise do: slashes become
// backslashes, doubled separators and "." go, ".." takes the previous
// component away (never the root). The result reaches names the usual form
// cannot (longer than 260 characters, ending in a dot or a blank).
class Win32Path {
public:
    // From a path of the program (UTF-8). A relative path is made absolute
    // against the working directory first.
    static Result<Win32Path> from_utf8(const std::string& path);
    static Result<Win32Path> from_wide(const std::wstring& path);

    const std::string& shown() const { return shown_; }       // as the caller gave it, for messages
    const std::wstring& full() const { return full_; }        // "\\?\C:\a\b"
    std::wstring root() const { return full_.substr(0, root_length_); }  // "\\?\C:\"
    std::wstring rest() const { return full_.substr(root_length_); }     // "a\b"
    bool is_root() const { return full_.size() == root_length_; }
    // The pattern that lists this directory: "\\?\C:\a\b\*".
    std::wstring search_pattern() const;

private:
    Win32Path(std::string shown, std::wstring full, std::size_t root_length)
        : shown_(std::move(shown)), full_(std::move(full)), root_length_(root_length) {}

    std::string shown_;
    std::wstring full_;
    std::size_t root_length_ = 0;
};

}  // namespace sorvane::win32
