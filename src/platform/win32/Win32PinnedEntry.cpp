#include "Win32PinnedEntry.h"

#include "Win32Error.h"
#include "Win32Text.h"

#include <optional>
#include <vector>

namespace sorvane::win32 {

std::optional<std::wstring> final_path(HANDLE h)
{
    return read_growing_string(512, [h](wchar_t* buf, std::size_t size) {
        return GetFinalPathNameByHandleW(h, buf, static_cast<DWORD>(size), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
}

namespace {

// Not in every SDK's headers: "The request would have resulted in a reparse
// point being encountered".
constexpr DWORD kReparsePointEncountered = 4395;

bool same_name(const std::wstring& a, const std::wstring& b)
{
    // The file system's own comparison: ordinal, ignoring case.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring join(const std::wstring& base, const std::wstring& rest)
{
    if (rest.empty())
        return base;
    if (!base.empty() && base.back() == L'\\')
        return base + rest;
    return base + L'\\' + rest;
}


// "\a\b": the handle's path inside its volume.
std::optional<std::wstring> volume_relative_path(HANDLE h)
{
    std::vector<unsigned char> buf(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
    if (!GetFileInformationByHandleEx(h, FileNameInfo, buf.data(), static_cast<DWORD>(buf.size())))
        return std::nullopt;
    const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buf.data());
    return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
}

Win32Handle open_root(const Win32Path& path)
{
    return Win32Handle(CreateFileW(path.root().c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

std::optional<std::wstring> long_form(const std::wstring& path)
{
    return read_growing_string(path.size() + 256, [&path](wchar_t* buf, std::size_t size) {
        return GetLongPathNameW(path.c_str(), buf, static_cast<DWORD>(size));
    });
}

// The part below the root of the requested path with every short (8.3) name
// written long, when it differs from the path as given.
std::optional<std::wstring> long_rest(const Win32Path& path)
{
    const std::wstring root = path.root();
    auto longer = long_form(path.full());
    // Wine expands nothing in the extended form; a drive path short enough
    // for the ordinary form is tried in that form too.
    const bool drive_path = root.size() == 7 && root[5] == L':';
    if (drive_path && path.full().size() < MAX_PATH + 4 && (!longer || *longer == path.full())) {
        if (auto plain = long_form(path.full().substr(4)))
            longer = L"\\\\?\\" + *plain;
    }
    if (!longer || longer->size() < root.size() || !same_name(longer->substr(0, root.size()), root))
        return std::nullopt;
    std::wstring rest = longer->substr(root.size());
    if (rest == path.rest())
        return std::nullopt;
    return rest;
}

// Whether `actual`, the handle's final path, is the requested path: as
// given, with long names, or below the place its drive root really is.
bool final_path_matches(const Win32Path& path, const std::wstring& actual)
{
    const std::wstring root_as_given = path.root();
    if (same_name(actual, join(root_as_given, path.rest())))
        return true;
    const auto longer = long_rest(path);
    if (longer && same_name(actual, join(root_as_given, *longer)))
        return true;
    // The drive may stand for a folder elsewhere (subst, a mapped share):
    // compare below the place the root itself resolves to.
    Win32Handle root = open_root(path);
    if (!root.valid())
        return false;
    const auto root_name = final_path(root.get());
    if (!root_name || same_name(*root_name, root_as_given))
        return false;
    return same_name(actual, join(*root_name, path.rest())) ||
           (longer && same_name(actual, join(*root_name, *longer)));
}

bool is_requested_path(HANDLE h, const BY_HANDLE_FILE_INFORMATION& info, const Win32Path& path)
{
    if (const auto actual = final_path(h))
        return final_path_matches(path, *actual);
    // Some file systems (and Wine, past 260 characters) give no final path.
    // The path inside the volume and the volume's serial number then tell
    // the same.
    const auto actual = volume_relative_path(h);
    if (!actual)
        return false;
    Win32Handle root = open_root(path);
    BY_HANDLE_FILE_INFORMATION root_info{};
    if (!root.valid() || !GetFileInformationByHandle(root.get(), &root_info) ||
        root_info.dwVolumeSerialNumber != info.dwVolumeSerialNumber)
        return false;
    const auto root_rel = volume_relative_path(root.get());
    if (!root_rel)
        return false;
    if (same_name(*actual, join(*root_rel, path.rest())))
        return true;
    const auto longer = long_rest(path);
    return longer && same_name(*actual, join(*root_rel, *longer));
}

}  // namespace

SysError redirected_error(const std::string& path)
{
    SysError e = error_from_code(path, kReparsePointEncountered);
    e.message = "the path leads through a link, junction or mount point, which is never followed";
    return e;
}

Result<Win32PinnedEntry> Win32PinnedEntry::open(const std::string& path, DWORD access)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    if (p->is_root())
        return error_from_code(path, ERROR_INVALID_PARAMETER);
    Win32Handle h(CreateFileW(p->full().c_str(), access | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return last_error(path);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info))
        return last_error(path);
    if (!is_requested_path(h.get(), info, *p))
        return redirected_error(path);
    return Win32PinnedEntry(std::move(*p), std::move(h), info.dwFileAttributes);
}

}  // namespace sorvane::win32
