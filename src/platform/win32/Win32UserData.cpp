// The user's own folder for the program's files, on Windows.
#include "Win32Platform.h"

#include "Win32Error.h"
#include "Win32Path.h"
#include "Win32Text.h"

#include <cwchar>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace sorvane {

using namespace win32;

// Only builds the name, such as C:\Users\me\AppData\Local\Sorvane; nothing is created here.
Result<std::string> Win32Platform::user_data_directory()
{
    wchar_t* folder = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
    if (FAILED(hr) || !folder) {
        // The shell wants this buffer freed even after a failure, and freeing null does nothing.
        CoTaskMemFree(folder);
        return error_from_hresult("%LOCALAPPDATA%", FAILED(hr) ? hr : E_FAIL);
    }
    std::wstring path(folder);
    CoTaskMemFree(folder);
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return to_utf8(path + L"Sorvane");
}

Status Win32Platform::create_directories(const std::string& native_path)
{
    auto path = Win32Path::from_utf8(native_path);
    if (!path)
        return path.error();
    const std::wstring& full = path->full();
    // Each folder below the root in turn, the last one included.
    for (std::size_t at = path->root().size(); at <= full.size(); ++at) {
        // Stops at each separator and at the end: \\?\C:\a\b gives \\?\C:\a, then \\?\C:\a\b.
        if (at != full.size() && full[at] != L'\\')
            continue;
        const std::wstring part = full.substr(0, at);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return last_error(to_utf8(part.substr(4)));
    }
    // ERROR_ALREADY_EXISTS also comes back when a plain file holds the name, so the last part is
    // checked to be a folder.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return last_error(native_path);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return error_from_code(native_path, ERROR_DIRECTORY);
    return {};
}

}  // namespace sorvane
