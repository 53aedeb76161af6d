// One file into the shell's recycle bin.
#include "Win32Platform.h"

#include "Win32ComScope.h"
#include "Win32Error.h"
#include "Win32Path.h"

#include <windows.h>
#include <shellapi.h>

namespace sorvane {

using namespace win32;

Status Win32Platform::move_to_recycle_bin(const std::string& path)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    if (p->is_root())
        return error_from_code(path, ERROR_ACCESS_DENIED);
    const DWORD attributes = GetFileAttributesW(p->full().c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return last_error(path);
    // Files and links only: a link goes itself, and a real folder is refused.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return error_from_code(path, ERROR_DIRECTORY);

    // Without a bin on the drive the shell would delete for good, silently
    // under FOF_NO_UI: ask first, and refuse when there is none.
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    const std::wstring root = p->root();
    const std::wstring plain_root = root.compare(0, 4, L"\\\\?\\") == 0 ? root.substr(4) : root;
    if (FAILED(SHQueryRecycleBinW(plain_root.c_str(), &bin)))
        return error_from_code(path, ERROR_NOT_SUPPORTED);

    // The shell takes no extended-length paths.
    std::wstring plain = p->full();
    if (plain.compare(0, 4, L"\\\\?\\") == 0 && plain.size() >= 6 && plain[5] == L':')
        plain = plain.substr(4);
    else if (plain.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        plain = L"\\" + plain.substr(7);
    if (plain.size() >= MAX_PATH)
        return error_from_code(path, ERROR_FILENAME_EXCED_RANGE);

    Win32ComScope com;
    const std::wstring from = plain + L'\0';  // a list of names, ended by an empty one
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NO_UI;
    const int rc = SHFileOperationW(&op);
    if (rc != 0)
        return error_from_code(path, static_cast<DWORD>(rc));
    if (op.fAnyOperationsAborted)
        return error_from_code(path, ERROR_CANCELLED);
    return {};
}

}  // namespace sorvane
