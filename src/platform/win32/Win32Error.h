#pragma once

#include "SysError.h"

#include <string>

#include <windows.h>

namespace sorvane::win32 {

// The system's own text for an error code, without the trailing line break.
std::string system_message(DWORD code);

// A SysError for a Win32 error code (GetLastError) or an HRESULT.
SysError error_from_code(const std::string& path, DWORD code);
SysError error_from_hresult(const std::string& path, HRESULT hr);
// The same for the calling thread's last error.
SysError last_error(const std::string& path);

// Whether a Win32 error code means "not allowed" rather than "not there" or "busy".
bool is_permission_error(DWORD code);

}  // namespace sorvane::win32
