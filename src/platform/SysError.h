#pragma once

#include <string>

namespace sorvane {

// A failed system call, kept as a value: which path it concerned, the
// operating system's own error number and its message.
struct SysError {
    std::string path;
    int code = 0;                    // errno on Linux, GetLastError()/HRESULT on Windows
    std::string message;             // the system's text for `code`
    bool permission_denied = false;  // EACCES/EPERM, ERROR_ACCESS_DENIED
    // ENOTEMPTY, ERROR_DIR_NOT_EMPTY: a folder still holds something. Cleans
    // ask the system to remove a folder "if it is empty" and expect this.
    bool directory_not_empty = false;
    // Not the system's refusal but the user's: the path is one they chose to
    // keep. Never counted as a failure.
    bool excluded = false;
    // Not tried at all: the user stopped the clean before this step. Neither
    // done nor failed.
    bool not_attempted = false;

    // "message: path" — the form shown in log lines and on stderr.
    std::string text() const;
};

}  // namespace sorvane
