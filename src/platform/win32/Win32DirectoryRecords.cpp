#include "Win32DirectoryRecords.h"

#include "RemoteContent.h"
#include "Win32Error.h"
#include "Win32FileTime.h"
#include "Win32FindEntry.h"
#include "Win32Text.h"

#include <cstring>
#include <vector>

namespace sorvane::win32 {

namespace {

std::uint64_t quad(const LARGE_INTEGER& v)
{
    return static_cast<std::uint64_t>(v.QuadPart);
}

FILETIME filetime(const LARGE_INTEGER& v)
{
    FILETIME ft;
    ft.dwLowDateTime = v.LowPart;
    ft.dwHighDateTime = static_cast<DWORD>(v.HighPart);
    return ft;
}

// A record class the file system does not offer, as the system says it.
bool class_not_offered(DWORD error)
{
    return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_LEVEL || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_INVALID_FUNCTION;
}

// What every class of record carries alike.
template <class Info>
DirectoryRecord common_part(const Info& r)
{
    DirectoryRecord out;
    out.name = std::wstring_view(r.FileName, r.FileNameLength / sizeof(WCHAR));
    out.attributes = r.FileAttributes;
    out.end_of_file = quad(r.EndOfFile);
    out.allocation = quad(r.AllocationSize);
    out.last_write = filetime(r.LastWriteTime);
    return out;
}

DirectoryRecord record_of(const FILE_ID_EXTD_DIR_INFO& r)
{
    DirectoryRecord out = common_part(r);
    out.reparse_tag = r.ReparsePointTag;
    out.has_id = true;
    // 128-bit IDs (ReFS); on NTFS the upper half is zero. The same halves as
    // an open file reports.
    std::memcpy(&out.id_low, r.FileId.Identifier, 8);
    std::memcpy(&out.id_high, r.FileId.Identifier + 8, 8);
    return out;
}

DirectoryRecord record_of(const FILE_ID_BOTH_DIR_INFO& r)
{
    DirectoryRecord out = common_part(r);
    out.reparse_tag = r.EaSize;  // holds the tag for a reparse point
    out.has_id = true;
    out.id_low = quad(r.FileId);
    return out;
}

DirectoryRecord record_of(const FILE_FULL_DIR_INFO& r)
{
    DirectoryRecord out = common_part(r);
    out.reparse_tag = r.EaSize;
    return out;
}

// Reads the folder with one class of record. `offered` is false when the
// file system does not know the class at all (nothing was read then).
template <class Info>
Status read_with(HANDLE folder, FILE_INFO_BY_HANDLE_CLASS klass, const std::string& shown_path,
                 const std::function<void(const DirectoryRecord&)>& each, bool& offered)
{
    // One buffer per thread, 8-byte aligned as the records are: most
    // folders come in one call. A plain array, which needs no destructor:
    // MinGW keeps thread_local objects in emulated TLS, where a destructor
    // can run at thread exit after the object's storage was released (a
    // vector here made worker threads crash in free() as they ended).
    thread_local std::uint64_t buffer[64 * 1024 / sizeof(std::uint64_t)];
    const auto bytes = static_cast<DWORD>(sizeof buffer);
    offered = true;
    for (bool first = true;; first = false) {
        if (!GetFileInformationByHandleEx(folder, klass, buffer, bytes)) {
            const DWORD err = GetLastError();
            if (err == ERROR_NO_MORE_FILES)
                return {};
            // An empty drive root has not even "." and "..".
            if (first && err == ERROR_FILE_NOT_FOUND)
                return {};
            if (first && class_not_offered(err)) {
                offered = false;
                return {};
            }
            return error_from_code(shown_path, err);  // a listing cut short is no listing
        }
        const auto* base = reinterpret_cast<const unsigned char*>(buffer);
        for (std::size_t at = 0;;) {
            const auto* info = reinterpret_cast<const Info*>(base + at);
            each(record_of(*info));
            if (info->NextEntryOffset == 0)
                break;
            at += info->NextEntryOffset;
        }
    }
}

}  // namespace

DirEntry dir_entry_of(const DirectoryRecord& record, bool with_details, std::uint64_t volume)
{
    DirEntry entry;
    entry.name = to_utf8(record.name.data(), record.name.size());
    entry.type = type_of(record.attributes);
    if (!with_details)
        return entry;
    // The record already carries everything: no query per entry.
    entry.stat_ok = true;
    entry.size = record.end_of_file;
    entry.mtime = filetime_to_file_time(record.last_write);
    entry.read_only = (record.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    entry.content_remote = content_remote(record.attributes);
    // What of a placeholder lies here: never more than it shows.
    entry.allocated = entry.content_remote ? remote_bytes_here(record.attributes, record.allocation, record.end_of_file)
                                           : record.allocation;
    entry.identity_known = record.has_id;
    if (record.has_id) {
        entry.identity.volume = volume;
        entry.identity.id_low = record.id_low;
        entry.identity.id_high = record.id_high;
    }
    return entry;
}

Status read_directory_records(HANDLE folder, const std::string& shown_path,
                              const std::function<void(const DirectoryRecord&)>& each)
{
    bool offered = false;
    if (Status s = read_with<FILE_ID_EXTD_DIR_INFO>(folder, FileIdExtdDirectoryInfo, shown_path, each, offered);
        !s || offered)
        return s;
    if (Status s = read_with<FILE_ID_BOTH_DIR_INFO>(folder, FileIdBothDirectoryInfo, shown_path, each, offered);
        !s || offered)
        return s;
    Status s = read_with<FILE_FULL_DIR_INFO>(folder, FileFullDirectoryInfo, shown_path, each, offered);
    if (s && !offered)
        return error_from_code(shown_path, ERROR_NOT_SUPPORTED);
    return s;
}

}  // namespace sorvane::win32
