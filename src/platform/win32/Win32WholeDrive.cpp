/*
 * Reads a whole NTFS drive's file list from its master file table, or tells why that cannot be
 * done. The one public entry checks the root, the process's rights and the file system before it
 * opens the volume, asks the system for the volume's layout, and lets an MftReader parse the table
 * through a sector-aligned source. A failed step returns at once with walk_reason set and the
 * table left unset. What the reader found is then compared with what the system reported, so a
 * table is handed out only when both agree and no record is damaged.
 */
#include "Win32Platform.h"

#include "MftReader.h"
#include "Win32Error.h"
#include "Win32Text.h"
#include "Win32VolumeSource.h"

#include <winioctl.h>

namespace sorvane {

using namespace win32;

namespace {

WholeDriveListing walk_because(std::string reason)
{
    WholeDriveListing out;
    out.walk_reason = std::move(reason);
    return out;
}

bool is_drive_root(const std::string& root)
{
    // The length test comes first so that the indexing stays in range. "C:\" passes, "C:" and
    // "C:\Users" do not; the substr further down relies on this shape.
    return root.size() == 3 && root[1] == ':' && root[2] == '\\' &&
           ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
}

std::optional<std::wstring> file_system_name(const std::string& root)
{
    wchar_t name[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(to_wide(root).c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1))
        return std::nullopt;
    return std::wstring(name);
}

}  // namespace

WholeDriveListing Win32Platform::list_whole_drive(const std::string& root, const std::atomic<bool>* cancel)
{
    if (!is_drive_root(root))
        return walk_because(root + " is no drive root");
    const auto elevated = is_elevated();
    if (!elevated || !*elevated)
        return walk_because("the process is not elevated: reading a drive's table needs administrator rights");
    const auto fs = file_system_name(root);
    if (!fs)
        return walk_because("the drive's file system cannot be told: " + last_error(root).text());
    if (*fs != L"NTFS")
        return walk_because("the drive's file system is " + to_utf8(*fs) + ", not NTFS");

    // "C:\" becomes "\\.\C:". With a trailing backslash the name would mean the root folder, not
    // the volume.
    const std::string device = std::string("\\\\.\\") + root.substr(0, 2);
    // Other programs hold files open for writing on a mounted drive, so the open has to share
    // writing too.
    Win32Handle volume(CreateFileW(to_wide(device).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!volume.valid())
        return walk_because("the drive cannot be opened for reading: " + last_error(device).text());
    NTFS_VOLUME_DATA_BUFFER data{};
    DWORD returned = 0;
    if (!DeviceIoControl(volume.get(), FSCTL_GET_NTFS_VOLUME_DATA, nullptr, 0, &data, sizeof data, &returned,
                         nullptr))
        return walk_because("the system gives no NTFS layout for the drive: " + last_error(device).text());

    // The source takes over the handle, so volume is empty from here on; the layout query above
    // has to come first.
    Win32VolumeSource source(std::move(volume), device, data.BytesPerSector);
    mft::MftReader reader(source);
    reader.set_cancel_flag(cancel);
    // The system's own length of the table: what lies past it is not yet in use.
    reader.set_table_limit(static_cast<std::uint64_t>(data.MftValidDataLength.QuadPart));
    auto listing = reader.read();  // file IDs with their sequence numbers, as the system gives them
    if (!listing)
        return walk_because("the master file table could not be read: " + listing.error().text());
    const mft::NtfsGeometry& g = reader.geometry();
    if (g.bytes_per_cluster != data.BytesPerCluster || g.bytes_per_record != data.BytesPerFileRecordSegment ||
        g.mft_cluster != static_cast<std::uint64_t>(data.MftStartLcn.QuadPart) ||
        g.serial_number != static_cast<std::uint64_t>(data.VolumeSerialNumber.QuadPart))
        return walk_because("the drive's boot sector and the system disagree about its layout");
    // One damaged record is enough to give up the whole table, and the first one is quoted in the
    // reason.
    if (reader.damaged_count() != 0)
        return walk_because("the master file table has " + std::to_string(reader.damaged_count()) +
                            " damaged records (" + reader.damaged().front().text() + ")");
    WholeDriveListing out;
    out.table = std::move(*listing);
    return out;
}

}  // namespace sorvane
