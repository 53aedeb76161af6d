#include "Win32Platform.h"

#include "Win32Error.h"
#include "Win32Handle.h"
#include "Win32Path.h"
#include "Win32PinnedEntry.h"
#include "Win32Text.h"

#include <windows.h>

namespace sorvane {

using namespace win32;

namespace {

bool same_name(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// "\\?\D:\a" -> "D:\a"; empty for any other form (a share, a volume GUID).
std::wstring drive_form(const std::wstring& final)
{
    const bool letter = final.size() >= 7 && ((final[4] >= L'A' && final[4] <= L'Z') || (final[4] >= L'a' && final[4] <= L'z'));
    if (final.compare(0, 4, L"\\\\?\\") != 0 || !letter || final[5] != L':' || final[6] != L'\\')
        return {};
    return final.substr(4);
}

SysError off_every_drive(const std::string& path)
{
    SysError e = error_from_code(path, ERROR_PATH_NOT_FOUND);
    e.message = "the location lies where no drive letter reaches";
    return e;
}

}  // namespace

Result<std::string> Win32Platform::resolve_location(const std::string& path)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    // No "insert a disk" box for a location on an empty drive.
    DWORD old_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
    // The folders above are followed as in any open; the last component is
    // opened as itself.
    Win32Handle h(CreateFileW(p->full().c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const DWORD open_error = GetLastError();
    SetThreadErrorMode(old_mode, nullptr);
    if (!h.valid())
        return error_from_code(path, open_error);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info))
        return last_error(path);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return redirected_error(path);  // a location that is a link counts as missing
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return error_from_code(path, ERROR_BAD_FILE_TYPE);
    const auto final = final_path(h.get());
    if (!final)
        return off_every_drive(path);
    const std::wstring resolved = drive_form(*final);
    if (resolved.empty())
        return off_every_drive(path);
    if (!p->is_root()) {
        // The entry must lie in the folder its parent resolves to. Where the
        // system opens a link's target although the link itself was asked
        // for (Wine does so with links made by the host), the entry lies
        // elsewhere and is refused as a link.
        const std::wstring rest = p->rest();
        const std::size_t last_sep = rest.find_last_of(L'\\');
        const std::wstring parent = last_sep == std::wstring::npos ? p->root() : p->root() + rest.substr(0, last_sep);
        Win32Handle ph(CreateFileW(parent.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!ph.valid())
            return last_error(path);
        const auto parent_final = final_path(ph.get());
        if (!parent_final)
            return off_every_drive(path);
        const std::wstring final_parent = final->substr(0, final->find_last_of(L'\\'));
        std::wstring expected = *parent_final;
        if (!expected.empty() && expected.back() == L'\\')
            expected.pop_back();  // a drive root: "\\?\C:\" against "\\?\C:"
        if (!same_name(final_parent, expected))
            return redirected_error(path);
    }
    return to_utf8(resolved);
}

Result<std::string> Win32Platform::resolve_path(const std::string& path)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    DWORD old_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
    // Opened as any program opens it: links and junctions followed, the last
    // one too. Only the attributes are asked for, so nothing is read.
    Win32Handle h(CreateFileW(p->full().c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    const DWORD open_error = GetLastError();
    SetThreadErrorMode(old_mode, nullptr);
    if (!h.valid())
        return error_from_code(path, open_error);
    const auto final = final_path(h.get());
    if (!final)
        return off_every_drive(path);
    const std::wstring resolved = drive_form(*final);
    if (resolved.empty())
        return off_every_drive(path);
    return to_utf8(resolved);
}

std::optional<std::string> Win32Platform::windows_path_of(const std::string& host_path)
{
    // A folder picker's "C:/Users/me": the same path with the system's
    // separators. A share ("//server/x") or a relative path is on no drive.
    std::string path = host_path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    const bool letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!letter || path[1] != ':' || (path.size() > 2 && path[2] != '\\'))
        return std::nullopt;
    path[0] = static_cast<char>(path[0] & ~0x20);
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    if (path.size() == 2)
        path += '\\';
    return path;
}

bool Win32Platform::environment_variable_set(const std::string& name)
{
    const std::wstring wide = to_wide(name);
    wchar_t probe[1];
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wide.c_str(), probe, 1);
    return n != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

}  // namespace sorvane
