/*
 * Builds SysError values from Win32 codes, HRESULTs and the thread's last error. The paths for
 * Win32 codes meet in error_from_code, which adds the system's text and the permission and
 * non-empty-directory flags; other HRESULTs are filled in separately.
 */
#include "Win32Error.h"

#include "Win32Text.h"

namespace sorvane::win32 {

std::string system_message(DWORD code)
{
    // FormatMessageW allocates this buffer itself, so it must go back through LocalFree.
    wchar_t* buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text;
    if (n && buf)
        text = to_utf8(buf, n);
    if (buf)
        LocalFree(buf);
    // Full stops and blanks go as well as the line break, and a text that ends up empty is
    // replaced by the number.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (text.empty())
        text = "error " + std::to_string(code);
    return text;
}

namespace {

constexpr DWORD kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED, missing from some headers

}  // namespace

bool is_permission_error(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case kElevationRequired:
    case ERROR_WRITE_PROTECT:
        return true;
    default:
        return false;
    }
}

SysError error_from_code(const std::string& path, DWORD code)
{
    SysError e;
    e.path = path;
    e.code = static_cast<int>(code);
    e.message = system_message(code);
    e.permission_denied = is_permission_error(code);
    e.directory_not_empty = (code == ERROR_DIR_NOT_EMPTY);
    return e;
}

SysError error_from_hresult(const std::string& path, HRESULT hr)
{
    // A wrapped Win32 code reads best as that code.
    if (HRESULT_FACILITY(hr) == FACILITY_WIN32) {
        // 0x80070005 is looked up as code 5, access denied, which sets the permission flag; the
        // full HRESULT is then put back as the code.
        SysError e = error_from_code(path, HRESULT_CODE(hr));
        e.code = static_cast<int>(hr);
        return e;
    }
    SysError e;
    e.path = path;
    e.code = static_cast<int>(hr);
    e.message = system_message(static_cast<DWORD>(hr));
    e.permission_denied = (hr == E_ACCESSDENIED);
    return e;
}

SysError last_error(const std::string& path)
{
    // Read before anything else, because later system calls, FormatMessageW among them, can
    // overwrite the thread's last error.
    const DWORD code = GetLastError();
    // A failure that set no code still has to read as a failure.
    return error_from_code(path, code ? code : ERROR_GEN_FAILURE);
}

}  // namespace sorvane::win32
