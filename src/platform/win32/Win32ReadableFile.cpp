/*
 * Opens disk files for reading on Windows and reads them at explicit offsets. Opening checks
 * attributes twice, first by path and then on the opened handle, and turns away links,
 * directories, non-disk handles and files whose content is remote. What passes is handed out as a
 * reader holding the handle, the path for error messages and an identity computed once at opening.
 * Later queries and reads go through that handle, so they don't look the path up again.
 */
#include "Win32Platform.h"

#include "PlatformFileReader.h"
#include "ReadableFile.h"
#include "Win32Error.h"
#include "Win32FileAttributes.h"
#include "Win32FileTime.h"
#include "Win32Handle.h"
#include "Win32Path.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <windows.h>

namespace sorvane {

using namespace win32;

namespace {

// "The request would have resulted in a reparse point being encountered."
constexpr DWORD kStoppedOnSymlink = 681;

FileInfo info_of(const BY_HANDLE_FILE_INFORMATION& data)
{
    FileInfo info;
    // Tested before the directory bit because a junction or directory link carries both, and must
    // come out as Link.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        info.type = EntryType::Link;
    else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        info.type = EntryType::Directory;
    else
        info.type = EntryType::File;
    // Widened before the shift, since a 32-bit value cannot be shifted by 32. High 1 and low 5
    // give 4294967301.
    info.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.mtime = filetime_to_file_time(data.ftLastWriteTime);
    info.read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.content_remote = content_remote(data.dwFileAttributes);
    return info;
}

class Win32ReadableFile : public ReadableFile {
public:
    Win32ReadableFile(Win32Handle handle, std::string path, FileIdentity identity)
        : handle_(std::move(handle)), path_(std::move(path)), identity_(identity) {}

    // Asks the handle anew on each call, so size and times can differ from those at opening.
    Result<FileInfo> info() override
    {
        BY_HANDLE_FILE_INFORMATION data{};
        if (!GetFileInformationByHandle(handle_.get(), &data))
            return last_error(path_);
        return info_of(data);
    }

    FileIdentity identity() const override { return identity_; }

    Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t size) override
    {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        // A read may deliver less than asked, so this repeats until the buffer is full or the file
        // ends. A result below `size` therefore means end of file.
        while (done < size) {
            const std::uint64_t at = offset + done;
            // Carries the start position of each read, split in two: 0x100000010 becomes Offset
            // 0x10 and OffsetHigh 1. The handle is synchronous, so ReadFile returns only once the
            // read is done.
            OVERLAPPED where{};
            where.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
            where.OffsetHigh = static_cast<DWORD>(at >> 32);
            // ReadFile counts in 32 bits; uncapped, a request of exactly 4 GiB would be cut to 0.
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
            DWORD got = 0;
            if (!ReadFile(handle_.get(), out + done, want, &got, &where)) {
                const DWORD err = GetLastError();
                // With an OVERLAPPED, a read starting at or past the end fails with this code. It
                // ends the loop normally, keeping the bytes already read.
                if (err == ERROR_HANDLE_EOF)
                    break;
                return error_from_code(path_, err);
            }
            if (got == 0)
                break;
            done += got;
        }
        return done;
    }

private:
    Win32Handle handle_;
    std::string path_;
    FileIdentity identity_;
};

}  // namespace

Result<std::unique_ptr<ReadableFile>> Win32Platform::open_for_reading(const std::string& path)
{
    auto p = Win32Path::from_utf8(path);
    if (!p)
        return p.error();
    // A cloud placeholder fetches its content when it is opened (or read):
    // asked for its attributes alone it fetches nothing.
    const DWORD attributes = GetFileAttributesW(p->full().c_str());
    // A failed query returns a value with all bits set, which must not be tested as flags;
    // CreateFileW then reports the error.
    if (attributes != INVALID_FILE_ATTRIBUTES && content_remote(attributes))
        return error_from_code(path, ERROR_FILE_OFFLINE);
    // The entry itself, never what a link or junction points to; a folder
    // does not open without FILE_FLAG_BACKUP_SEMANTICS.
    Win32Handle h(CreateFileW(p->full().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr));
    if (!h.valid())
        return last_error(path);
    BY_HANDLE_FILE_INFORMATION data{};
    // The path may have been replaced since the first look, so the decisions below rest on the
    // opened handle.
    if (!GetFileInformationByHandle(h.get(), &data))
        return last_error(path);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return error_from_code(path, kStoppedOnSymlink);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return error_from_code(path, ERROR_DIRECTORY);
    if (GetFileType(h.get()) != FILE_TYPE_DISK)
        return error_from_code(path, ERROR_INVALID_FUNCTION);
    // Made a placeholder since the look above: nothing is read from it.
    if (content_remote(data.dwFileAttributes))
        return error_from_code(path, ERROR_FILE_OFFLINE);
    FileIdentity identity;
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(h.get(), FileIdInfo, &id, sizeof id)) {
        // 128-bit IDs (ReFS); on NTFS the upper half is zero.
        std::uint64_t high = 0, low = 0;
        static_assert(sizeof id.FileId.Identifier == 16, "FILE_ID_128 is 16 bytes");
        // The identifier is a byte array, low half first: first byte 5 and the rest zero give low
        // 5, high 0.
        std::memcpy(&low, id.FileId.Identifier, 8);
        std::memcpy(&high, id.FileId.Identifier + 8, 8);
        identity.volume = id.VolumeSerialNumber;
        identity.id_high = high;
        identity.id_low = low;
    } else {
        // Where the file system gives no 128-bit ID, the older 32-bit volume serial and 64-bit
        // file index serve instead.
        identity.volume = data.dwVolumeSerialNumber;
        identity.id_low = (static_cast<std::uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
    }
    return std::unique_ptr<ReadableFile>(std::make_unique<Win32ReadableFile>(std::move(h), path, identity));
}

std::unique_ptr<FileReader> Win32Platform::file_reader()
{
    return std::make_unique<PlatformFileReader>(*this);
}

}  // namespace sorvane
