/*
 * Makes, detects and removes folder links through the Win32 API. make_directory_link() tries a
 * symbolic link and falls back to make_junction(); both count as done only when is_link() finds a
 * reparse point on disk. remove_tree() checks the same attribute before it descends. The functions
 * that take a path from outside pass it through extended(), which leaves an already prefixed path
 * as it is, so the recursion can hand its own paths back in.
 */
#ifdef _WIN32

#include "Win32FixtureOps.h"

#include <cstring>
#include <vector>

#include <windows.h>
#include <winioctl.h>

namespace sorvane::testing::win32 {

namespace {

// The mount-point (junction) layout of REPARSE_DATA_BUFFER, which the SDK
// keeps in a kernel header.
struct MountPointReparseBuffer {
    ULONG ReparseTag;
    USHORT ReparseDataLength;
    USHORT Reserved;
    USHORT SubstituteNameOffset;
    USHORT SubstituteNameLength;
    USHORT PrintNameOffset;
    USHORT PrintNameLength;
    // Just the start of the names: both continue past the struct into the larger buffer it is laid
    // over.
    WCHAR PathBuffer[1];
};

bool is_link(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Turns a new, empty folder into a junction, so nothing may exist at the link's path yet. If a
// later step fails, that folder is removed again.
bool make_junction(const std::wstring& link, const std::wstring& target)
{
    if (!CreateDirectoryW(link.c_str(), nullptr))
        return false;
    // Backup semantics are required to open a folder at all, and the reparse flag opens the entry
    // itself instead of following it.
    HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    bool ok = false;
    if (h != INVALID_HANDLE_VALUE) {
        // Substitute name "\??\C:\target", print name "C:\target".
        std::wstring plain = target.compare(0, 4, L"\\\\?\\") == 0 ? target.substr(4) : target;
        const std::wstring substitute = L"\\??\\" + plain;
        const USHORT sub_bytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
        const USHORT print_bytes = static_cast<USHORT>(plain.size() * sizeof(wchar_t));
        std::vector<unsigned char> buf(sizeof(MountPointReparseBuffer) + sub_bytes + print_bytes + 8, 0);
        auto* rb = reinterpret_cast<MountPointReparseBuffer*>(buf.data());
        rb->ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
        rb->SubstituteNameOffset = 0;
        rb->SubstituteNameLength = sub_bytes;
        // Offsets count bytes from PathBuffer. For C:\t the substitute name takes 16 bytes, so the
        // print name starts at 18, after a terminator that the zero-filled buffer already
        // supplies. The data length is then 8 + 16 + 8 + 4 = 36.
        rb->PrintNameOffset = static_cast<USHORT>(sub_bytes + sizeof(wchar_t));
        rb->PrintNameLength = print_bytes;
        std::memcpy(rb->PathBuffer, substitute.data(), sub_bytes);
        std::memcpy(reinterpret_cast<unsigned char*>(rb->PathBuffer) + rb->PrintNameOffset, plain.data(), print_bytes);
        // The four offset/length fields plus both names and their terminators.
        rb->ReparseDataLength = static_cast<USHORT>(8 + sub_bytes + print_bytes + 2 * sizeof(wchar_t));
        DWORD returned = 0;
        // The extra 8 bytes are the tag, length and reserved fields, which ReparseDataLength does
        // not count.
        ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, rb, rb->ReparseDataLength + 8, nullptr, 0, &returned,
                             nullptr) != FALSE;
        CloseHandle(h);
    }
    if (!ok || !is_link(link)) {
        RemoveDirectoryW(link.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::wstring extended(const std::wstring& path)
{
    std::wstring p = path;
    // Windows does not convert slashes in a path with this prefix, so it has to happen here.
    for (wchar_t& c : p) {
        if (c == L'/')
            c = L'\\';
    }
    if (p.compare(0, 4, L"\\\\?\\") == 0)
        return p;
    return L"\\\\?\\" + p;
}

bool make_directory_link(const std::wstring& link_path, const std::wstring& target_path)
{
    const std::wstring link = extended(link_path);
    const std::wstring target = extended(target_path);
    // Wine's CreateSymbolicLinkW reports success and makes nothing: trust
    // only what is then found on disk.
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        is_link(link))
        return true;
    return make_junction(link, target);
}

void remove_tree(const std::wstring& path_in)
{
    const std::wstring path = extended(path_in);
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return;
    // Windows refuses to delete an entry that is marked read-only.
    if (a & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // The names are collected first, so the search handle is closed before the children and
        // the folder itself are deleted.
        std::vector<std::wstring> children;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                       nullptr, 0);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                // Following these two entries would lead back into this folder or out to its
                // parent.
                if (name != L"." && name != L"..")
                    children.push_back(path + L"\\" + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        for (const std::wstring& child : children)
            remove_tree(child);
        RemoveDirectoryW(path.c_str());
    } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(path.c_str());  // a folder link: the link only
    } else {
        DeleteFileW(path.c_str());
    }
}

bool entry_exists(const std::wstring& path)
{
    return GetFileAttributesW(extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool running_under_wine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    // Wine's ntdll exports this function and the one of Windows does not.
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace sorvane::testing::win32

#endif
