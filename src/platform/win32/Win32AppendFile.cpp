// Files the program appends to (the journal), on Windows.
#include "Win32Platform.h"

#include "AppendFile.h"
#include "Win32Error.h"
#include "Win32Handle.h"
#include "Win32Path.h"
#include "Win32Text.h"

#include <cstddef>
#include <vector>

#include <windows.h>

namespace sorvane {

using namespace win32;

namespace {

// The lock is one byte far past any end the file will reach: Windows locks
// are mandatory, and a lock over the data would stop the others' writes
// (and any reader) instead of making them wait their turn.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFEu;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFFu;

SysError not_a_regular_file(const std::string& path)
{
    SysError e = error_from_code(path, ERROR_INVALID_PARAMETER);
    e.message = "not a regular file (a link, a folder or a device has its name): never written to";
    return e;
}

// Opens the entry of that name itself, never what a link points to, for
// `access`. The others' handles are shared in every way, so that setting the
// file aside works while they have it open.
Win32Handle open_entry(const std::wstring& full, DWORD access, DWORD disposition)
{
    return Win32Handle(CreateFileW(full.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, disposition, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                   nullptr));
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// "\\?\C:\a" -> "\??\C:\a": the name the rename below takes is the system's own.
std::wstring nt_form(const std::wstring& full)
{
    return L"\\??\\" + full.substr(4);
}

std::wstring with_name(const std::wstring& full, const std::wstring& name)
{
    return full.substr(0, full.find_last_of(L'\\') + 1) + name;
}

class Win32AppendFile : public AppendFile {
public:
    Win32AppendFile(Win32Handle handle, std::wstring full, const BY_HANDLE_FILE_INFORMATION& info)
        : handle_(std::move(handle)), full_(std::move(full)), path_(shown(full_)), info_(info) {}

    Status append(const std::string& bytes) override
    {
        // Both offsets all ones: "at the end of the file", as the append-only
        // access already says.
        OVERLAPPED at_end{};
        at_end.Offset = 0xFFFFFFFFu;
        at_end.OffsetHigh = 0xFFFFFFFFu;
        DWORD written = 0;
        if (!WriteFile(handle_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at_end))
            return last_error(path_);
        if (written != bytes.size())
            return error_from_code(path_, ERROR_DISK_FULL);  // the rest would be a second write: a torn line
        return {};
    }

    Result<bool> try_lock() override
    {
        OVERLAPPED where{};
        where.Offset = kLockOffsetLow;
        where.OffsetHigh = kLockOffsetHigh;
        if (LockFileEx(handle_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
            return true;
        const DWORD err = GetLastError();
        if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING)
            return false;
        return error_from_code(path_, err);
    }

    void unlock() override
    {
        OVERLAPPED where{};
        where.Offset = kLockOffsetLow;
        where.OffsetHigh = kLockOffsetHigh;
        UnlockFileEx(handle_.get(), 0, 1, 0, &where);
    }

    Result<bool> still_named() override
    {
        Win32Handle named = open_entry(full_, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
        if (!named.valid()) {
            const DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND)
                return false;
            return error_from_code(path_, err);
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(named.get(), &info))
            return last_error(path_);
        return same_file(info, info_);
    }

    Result<std::uint64_t> size() override
    {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(handle_.get(), &size))
            return last_error(path_);
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    Status rename_to(const std::string& name) override
    {
        // Renamed through a handle of its own with the right to do so, once
        // it is known to be this very file: what the name meant a moment ago
        // cannot be what is renamed.
        Win32Handle named = open_entry(full_, DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_EXISTING);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!named.valid() || !GetFileInformationByHandle(named.get(), &info))
            return last_error(path_);
        if (!same_file(info, info_))
            return error_from_code(path_, ERROR_FILE_NOT_FOUND);
        const std::wstring target = with_name(full_, to_wide(name));
        const std::wstring nt_target = nt_form(target);
        std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nt_target.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(nt_target.size() * sizeof(wchar_t));
        std::copy(nt_target.begin(), nt_target.end(), rename->FileName);
        if (!SetFileInformationByHandle(named.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
            return last_error(path_);
        full_ = target;
        path_ = shown(full_);
        return {};
    }

    const std::string& path() const override { return path_; }

private:
    // "\\?\C:\a" as "C:\a", "\\?\UNC\server\share" as "\\server\share".
    static std::string shown(const std::wstring& full)
    {
        if (full.compare(0, 8, L"\\\\?\\UNC\\") == 0)
            return to_utf8(L"\\" + full.substr(7));
        return to_utf8(full.substr(4));
    }

    Win32Handle handle_;
    std::wstring full_;
    std::string path_;
    BY_HANDLE_FILE_INFORMATION info_;
};

}  // namespace

Result<std::unique_ptr<AppendFile>> Win32Platform::open_append_file(const std::string& native_folder,
                                                                      const std::string& name)
{
    auto path = Win32Path::from_utf8(native_folder + "\\" + name);
    if (!path)
        return path.error();
    // Append-only: every write lands at the end, whoever wrote last. Reading
    // is asked for only because the lock needs it.
    Win32Handle h = open_entry(path->full(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                               OPEN_ALWAYS);
    if (!h.valid())
        return last_error(path->shown());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h.get(), &info))
        return last_error(path->shown());
    const bool plain = (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    if (!plain || GetFileType(h.get()) != FILE_TYPE_DISK)
        return not_a_regular_file(path->shown());
    return std::unique_ptr<AppendFile>(std::make_unique<Win32AppendFile>(std::move(h), path->full(), info));
}

}  // namespace sorvane
