#pragma once

#include "Result.h"
#include "Win32Handle.h"
#include "Win32Path.h"

#include <optional>
#include <string>

#include <windows.h>

namespace sorvane::win32 {

// A file-system entry opened for a change (removal, attributes) in a way that
// nothing can redirect:
//  - the entry itself is opened, never what a link or junction points to;
//  - the handle is checked to be the very path that was asked for. When a
//    folder on the way has been swapped for a junction (or any other
//    reparse point) the handle lies elsewhere, and the open is refused;
//  - the change is then made through this handle, so a later swap of the
//    path cannot move it either.
// Short (8.3) names and drive letters that stand for a folder (subst) are
// accepted as long as they name the same place.
class Win32PinnedEntry {
public:
    // `access` is what the change needs (DELETE, FILE_WRITE_ATTRIBUTES);
    // FILE_READ_ATTRIBUTES is always added. A drive root is refused.
    static Result<Win32PinnedEntry> open(const std::string& path, DWORD access);

    HANDLE handle() const { return handle_.get(); }
    DWORD attributes() const { return attributes_; }
    bool is_link() const { return (attributes_ & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    bool is_directory() const { return (attributes_ & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    const Win32Path& path() const { return path_; }

private:
    Win32PinnedEntry(Win32Path path, Win32Handle handle, DWORD attributes)
        : path_(std::move(path)), handle_(std::move(handle)), attributes_(attributes) {}

    Win32Path path_;
    Win32Handle handle_;
    DWORD attributes_ = 0;
};

// "\\?\C:\a\b" as the system names the handle's file, short names expanded;
// "\\?\UNC\server\share\a" for a share. nullopt when the system gives no
// name with a drive letter or share (a volume mounted without a letter).
std::optional<std::wstring> final_path(HANDLE h);

// The error for a path whose handle turned out to lie elsewhere.
SysError redirected_error(const std::string& path);

}  // namespace sorvane::win32
