#include "Win32Platform.h"

#include "Win32ComScope.h"
#include "Win32BinFolders.h"
#include "Win32DiskSpace.h"
#include "Win32Error.h"
#include "Win32FileAttributes.h"
#include "Win32FileTime.h"
#include "Win32FindEntry.h"
#include "Win32DirectoryRecords.h"
#include "Win32Handle.h"
#include "Win32Path.h"
#include "Win32PinnedEntry.h"
#include "Win32RecycleBin.h"
#include "Win32Text.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

#include <windows.h>
#include <knownfolders.h>
#include <winioctl.h>
#include <shellapi.h>
#include <shlobj.h>

namespace sorvane {

using namespace win32;

namespace {

// Not in every SDK's headers: "An operation is not supported on a directory".
constexpr DWORD kDirectoryNotSupported = 336;
// FileDispositionInfoEx and its flags (Windows 10 1607 on); not every SDK
// declares them for the Windows version this is built for.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;  // Windows 10 1809 on
struct DispositionInfoEx {
    DWORD Flags;
};

bool is_dot_or_dotdot(std::wstring_view n)
{
    return n == L"." || n == L"..";
}

// Whether a mount-point reparse point names a volume ("\??\Volume{...}\")
// rather than a folder (a junction), read from the reparse data itself.
bool leads_to_a_volume(const std::wstring& full_path)
{
    Win32Handle h(CreateFileW(full_path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid())
        return false;
    std::vector<std::uint64_t> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE / sizeof(std::uint64_t));
    DWORD got = 0;
    if (!DeviceIoControl(h.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                         static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)), &got, nullptr))
        return false;
    // Tag, length, reserved; then the mount point's substitute name's offset
    // and length (bytes, from the path buffer at 16).
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    if (got < 16)
        return false;
    std::uint16_t offset = 0, length = 0;
    std::memcpy(&offset, bytes + 8, 2);
    std::memcpy(&length, bytes + 10, 2);
    if (std::size_t{16} + offset + length > got)
        return false;
    std::wstring name(length / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), bytes + 16 + offset, name.size() * sizeof(wchar_t));
    return name.rfind(L"\\??\\Volume{", 0) == 0;
}

// "C:\" for "C:", "c:\" or "C:\"; empty when `root` is no drive root.
std::wstring drive_root(const std::string& root)
{
    const bool letter = !root.empty() && ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
    if (!letter || root.size() < 2 || root[1] != ':' || root.size() > 3 || (root.size() == 3 && root[2] != '\\'))
        return {};
    return std::wstring(1, static_cast<wchar_t>(root[0])) + L":\\";
}

// No "insert a disk" box for an empty drive while it is probed.
class NoCriticalErrorBoxes {
public:
    NoCriticalErrorBoxes() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_); }
    ~NoCriticalErrorBoxes() { SetThreadErrorMode(old_, nullptr); }
    NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
    NoCriticalErrorBoxes& operator=(const NoCriticalErrorBoxes&) = delete;

private:
    DWORD old_ = 0;
};

// Marks a pinned entry for deletion; it goes when the handle closes. The
// POSIX form takes the name away at once even while another program keeps
// the file open (so that its folder can go right after), and `extra` flags
// (ignoring the read-only attribute) are asked for with it. Where the system
// does not know a form, the next older one is used: the POSIX form alone,
// then the classic one; those do not ignore the read-only attribute.
Status delete_through_handle(HANDLE h, const std::string& path, DWORD extra)
{
    const DWORD posix = kDispositionDelete | kDispositionPosixSemantics;
    const DWORD forms[] = {posix | extra, posix};
    for (std::size_t i = extra ? 0 : 1; i < 2; ++i) {
        DispositionInfoEx ex{forms[i]};
        if (SetFileInformationByHandle(h, kFileDispositionInfoEx, &ex, sizeof ex))
            return {};
        const DWORD err = GetLastError();
        if (err != ERROR_INVALID_PARAMETER && err != ERROR_NOT_SUPPORTED && err != ERROR_INVALID_FUNCTION &&
            err != ERROR_CALL_NOT_IMPLEMENTED)
            return error_from_code(path, err);
    }
    FILE_DISPOSITION_INFO classic{};
    classic.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(h, FileDispositionInfo, &classic, sizeof classic))
        return last_error(path);
    return {};
}

// Sets an entry's attributes through its handle. Only the attributes that
// can be set are passed; zero would mean "leave unchanged", so an entry left
// with none gets NORMAL. Zero times leave the times as they are.
bool set_attributes(HANDLE h, DWORD attributes)
{
    constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes & kSettable;
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// The removal of a read-only file where the system cannot ignore the
// attribute (before Windows 10 1809, file systems without the flag, Wine):
// the attribute is cleared through the pinned handle, and put back when the
// removal fails, or when the file lives on under another name (a hard link
// elsewhere shares its attributes), so that no other file changes.
Status remove_read_only_file(const std::string& path)
{
    auto entry = Win32PinnedEntry::open(path, DELETE | FILE_WRITE_ATTRIBUTES);
    if (!entry)
        return entry.error();
    if (entry->is_directory() && !entry->is_link())
        return error_from_code(path, kDirectoryNotSupported);
    const DWORD original = entry->attributes();
    if (!(original & FILE_ATTRIBUTE_READONLY))
        return delete_through_handle(entry->handle(), path, 0);
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD links = GetFileInformationByHandle(entry->handle(), &info) ? info.nNumberOfLinks : 1;
    if (!set_attributes(entry->handle(), original & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
        return last_error(path);
    const Status removed = delete_through_handle(entry->handle(), path, 0);
    if (!removed || links > 1)
        set_attributes(entry->handle(), original);
    return removed;
}

std::optional<std::wstring> wide_environment_variable(const wchar_t* name)
{
    // 0 means unset, or set to nothing.
    return read_growing_string(256, [name](wchar_t* buf, std::size_t size) {
        SetLastError(ERROR_SUCCESS);
        return GetEnvironmentVariableW(name, buf, static_cast<DWORD>(size));
    });
}

std::wstring without_extended_prefix(const std::wstring& path)
{
    if (path.compare(0, 4, L"\\\\?\\") == 0 && path.size() >= 6 && path[5] == L':')
        return path.substr(4);
    return path;
}

}  // namespace

// --- drives and the process ---------------------------------------------------

Result<std::vector<std::string>> Win32Platform::list_drive_roots()
{
    const std::optional<std::wstring> listed = read_growing_string(128, [](wchar_t* buf, std::size_t size) {
        return GetLogicalDriveStringsW(static_cast<DWORD>(size), buf);
    });
    if (!listed)
        return last_error("");
    const std::wstring& buf = *listed;
    // "C:\<NUL>D:\<NUL><NUL>", already in letter order.
    std::vector<std::string> roots;
    std::size_t pos = 0;
    while (pos < buf.size()) {
        const std::size_t end = buf.find(L'\0', pos);
        const std::size_t stop = end == std::wstring::npos ? buf.size() : end;
        if (stop > pos)
            roots.push_back(to_utf8(buf.substr(pos, stop - pos)));
        pos = stop + 1;
    }
    return roots;
}

bool Win32Platform::drive_exists(const std::string& root)
{
    const std::wstring r = drive_root(root);
    if (r.empty())
        return false;
    NoCriticalErrorBoxes quiet;
    const DWORD attributes = GetFileAttributesW(r.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::drive_enumeration_available()
{
    return true;  // GetLogicalDriveStringsW is part of kernel32
}

Result<bool> Win32Platform::is_elevated()
{
    return IsUserAnAdmin() != FALSE;
}

Status Win32Platform::set_dpi_awareness()
{
    // shcore.dll exists from Windows 8.1 on; before that the call is simply missing.
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shcore)
        return last_error("shcore.dll");
    using SetAwarenessFn = HRESULT(WINAPI*)(int);
    const auto set_awareness =
        reinterpret_cast<SetAwarenessFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
    if (!set_awareness) {
        const SysError e = last_error("shcore.dll");
        FreeLibrary(shcore);
        return e;
    }
    const HRESULT hr = set_awareness(2);  // PROCESS_PER_MONITOR_DPI_AWARE
    FreeLibrary(shcore);
    if (FAILED(hr))
        return error_from_hresult("SetProcessDpiAwareness", hr);
    return {};
}

Result<DiskUsage> Win32Platform::query_disk_usage(const std::string& root)
{
    std::wstring r = drive_root(root);
    if (r.empty()) {
        r = to_wide(root);
        if (!r.empty() && r.back() != L'\\')
            r += L'\\';
    }
    NoCriticalErrorBoxes quiet;
    return Win32DiskSpace::query(r, root);
}

void Win32Platform::use_utf8_console()
{
    SetConsoleOutputCP(CP_UTF8);
}

// --- recycle bin ------------------------------------------------------------------

bool Win32Platform::recycle_bin_available()
{
    return Win32RecycleBin::available();
}

Result<RecycleBinListing> Win32Platform::list_recycle_bin()
{
    return Win32RecycleBin::list();
}

Result<RecycleBinEmptying> Win32Platform::empty_recycle_bin(const RecycleBinFilter& may_go)
{
    return Win32RecycleBin::empty(may_go);
}

std::vector<std::string> Win32Platform::recycle_bin_folders()
{
    auto roots = list_drive_roots();
    return roots ? recycle_bin_folders_on(*roots) : std::vector<std::string>{};
}

Status Win32Platform::open_with_default_app(const std::string& native_path)
{
    Win32ComScope com;  // some handlers are COM objects
    const std::wstring file = to_wide(native_path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the call may come from a thread that ends right after it.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return last_error(native_path);
    return {};
}

// --- environment and well-known folders ----------------------------------------

std::optional<std::string> Win32Platform::environment_variable(const std::string& name)
{
    const auto value = wide_environment_variable(to_wide(name).c_str());
    if (!value || value->empty())
        return std::nullopt;
    return to_utf8(*value);
}

std::optional<std::string> Win32Platform::home_directory()
{
    if (auto profile = environment_variable("USERPROFILE"))
        return profile;
    wchar_t* folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder)) || !folder) {
        CoTaskMemFree(folder);
        return std::nullopt;
    }
    std::string out = to_utf8(folder, std::wcslen(folder));
    CoTaskMemFree(folder);
    if (out.empty())
        return std::nullopt;
    return out;
}

std::string Win32Platform::system_temp_directory()
{
    wchar_t buf[MAX_PATH + 2];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1)
        return {};
    std::wstring path(buf, n);
    // "C:\Users\me\AppData\Local\Temp\" -> without the backslash; a drive root keeps it.
    if (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return to_utf8(path);
}

Result<std::string> Win32Platform::executable_directory()
{
    std::wstring buf(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 6; ++attempt) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return last_error("");
        if (n < buf.size()) {
            buf.resize(n);
            const std::wstring exe = without_extended_prefix(buf);
            const std::size_t slash = exe.find_last_of(L'\\');
            if (slash == std::wstring::npos)
                return error_from_code(to_utf8(exe), ERROR_BAD_PATHNAME);
            // "C:\app.exe" lies in "C:\", not in "C:".
            return to_utf8(slash == 2 ? exe.substr(0, 3) : exe.substr(0, slash));
        }
        buf.assign(buf.size() * 2, L'\0');  // truncated: try a larger buffer
    }
    return error_from_code("", ERROR_INSUFFICIENT_BUFFER);
}

Status Win32Platform::set_working_directory(const std::string& native_path)
{
    if (!SetCurrentDirectoryW(to_wide(native_path).c_str()))
        return last_error(native_path);
    return {};
}

// --- file system ------------------------------------------------------------------

Result<std::vector<DirEntry>> Win32Platform::list_directory(const std::string& path, bool with_details)
{
    auto dir = Win32Path::from_utf8(path);
    if (!dir)
        return dir.error();
    // The folder is opened as itself first: a link or junction is not listed
    // through. The handle is held without FILE_SHARE_DELETE for the whole
    // listing, so that the folder cannot be renamed away and replaced by a
    // junction between this check and the listing. (Sharing is enforced only
    // for opens with data access, hence FILE_LIST_DIRECTORY.)
    Win32Handle pin(CreateFileW(dir->full().c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!pin.valid())
        return last_error(path);
    BY_HANDLE_FILE_INFORMATION self{};
    if (!GetFileInformationByHandle(pin.get(), &self))
        return last_error(path);
    if (self.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return redirected_error(path);
    if (!(self.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return error_from_code(path, ERROR_DIRECTORY);

    // Listed through the handle just checked, never by the name again: what
    // is listed is the folder that was pinned.
    std::uint64_t volume = self.dwVolumeSerialNumber;
    FILE_ID_INFO id{};
    if (with_details && GetFileInformationByHandleEx(pin.get(), FileIdInfo, &id, sizeof id))
        volume = id.VolumeSerialNumber;  // the same number an open file reports
    std::vector<DirEntry> entries;
    const Status read = read_directory_records(pin.get(), path, [&](const DirectoryRecord& r) {
        if (is_dot_or_dotdot(r.name))
            return;
        // A host name that holds a separator (Wine shows such Unix names) has
        // no Windows form: it cannot be opened again, so it is left out.
        if (r.name.find_first_of(L"\\/") != std::wstring_view::npos)
            return;
        DirEntry entry = dir_entry_of(r, with_details, volume);
        // A junction and a folder another volume is mounted on carry the same
        // tag; only the latter leads to another volume. Junctions are few.
        if (entry.type == EntryType::Link && r.reparse_tag == IO_REPARSE_TAG_MOUNT_POINT &&
            (r.attributes & FILE_ATTRIBUTE_DIRECTORY))
            entry.mount_point = leads_to_a_volume(dir->full() + L"\\" + std::wstring(r.name));
        entries.push_back(std::move(entry));
    });
    if (!read)
        return read.error();
    return entries;
}

Result<FileInfo> Win32Platform::file_info(const std::string& path)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Reports a link itself, never its target.
    if (!GetFileAttributesExW(p->full().c_str(), GetFileExInfoStandard, &data))
        return last_error(path);
    FileInfo info;
    info.type = type_of(data.dwFileAttributes);
    info.size = size_of(data.nFileSizeHigh, data.nFileSizeLow);
    info.mtime = filetime_to_file_time(data.ftLastWriteTime);
    info.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.content_remote = content_remote(data.dwFileAttributes);
    return info;
}

Result<std::uint64_t> Win32Platform::bytes_on_disk(const std::string& path)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(p->full().c_str(), GetFileExInfoStandard, &data))
        return last_error(path);
    // Such an item is fetched as soon as it is opened: nothing of it is here.
    if ((data.dwFileAttributes & kAttributeRecallOnOpen) != 0)
        return std::uint64_t{0};
    // Opened for its attributes alone, the entry itself (a placeholder is a
    // reparse point), and telling a storage system not to bring the content
    // back: nothing is read or fetched.
    Win32Handle h(CreateFileW(p->full().c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_OPEN_NO_RECALL,
                              nullptr));
    if (!h.valid())
        return last_error(path);
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(h.get(), FileStandardInfo, &standard, sizeof standard))
        return last_error(path);
    // The clusters allocated: a sparse placeholder's holes take none; a
    // file's last cluster is not all its own.
    const auto allocated = static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
    return std::min(allocated, static_cast<std::uint64_t>(standard.EndOfFile.QuadPart));
}

Status Win32Platform::remove_file(const std::string& path)
{
    {
        auto entry = Win32PinnedEntry::open(path, DELETE);
        if (!entry)
            return entry.error();
        if (entry->is_directory() && !entry->is_link())
            return error_from_code(path, kDirectoryNotSupported);  // a real folder is remove_directory's
        // A read-only file goes with its attribute untouched where the system
        // can ignore it; elsewhere it is refused with "access denied".
        const Status removed = delete_through_handle(entry->handle(), path, kDispositionIgnoreReadOnly);
        if (removed || !(entry->attributes() & FILE_ATTRIBUTE_READONLY) ||
            removed.error().code != ERROR_ACCESS_DENIED)
            return removed;
    }  // its handle closes before the file is opened again
    return remove_read_only_file(path);
}

Status Win32Platform::remove_directory(const std::string& path)
{
    auto entry = Win32PinnedEntry::open(path, DELETE);
    if (!entry)
        return entry.error();
    // An empty folder, or a link or junction to a folder (the link goes, its
    // target is not touched). A non-empty folder fails with ERROR_DIR_NOT_EMPTY.
    if (!entry->is_directory())
        return error_from_code(path, ERROR_DIRECTORY);
    return delete_through_handle(entry->handle(), path, 0);
}

Status Win32Platform::clear_read_only(const std::string& path)
{
    auto entry = Win32PinnedEntry::open(path, FILE_WRITE_ATTRIBUTES);
    if (!entry)
        return entry.error();
    if (!(entry->attributes() & FILE_ATTRIBUTE_READONLY))
        return {};
    if (!set_attributes(entry->handle(), entry->attributes() & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
        return last_error(path);
    return {};
}

std::unique_ptr<PlatformServices> make_native_platform()
{
    return std::make_unique<Win32Platform>();
}

}  // namespace sorvane
