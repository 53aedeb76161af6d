/*
 * Opens files for reading through a cached handle of their drive's folder, which the first file on
 * each drive fills in. Paths without a drive letter bypass the cache.
 */
#include "LinuxFileReader.h"

#include "LinuxPinnedPath.h"
#include "LinuxPlatform.h"
#include "LinuxReadableFile.h"

#include <cerrno>

namespace sorvane {

Result<std::unique_ptr<ReadableFile>> LinuxFileReader::open(const std::string& path)
{
    // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43), so both spellings share one slot.
    const char letter = path.size() >= 2 && path[1] == ':' ? static_cast<char>(path[0] & ~0x20) : '\0';
    if (letter < 'A' || letter > 'Z') {
        // No drive to keep: refused as open_for_reading refuses it.
        auto fd = linux_fs::open_pinned(map_, path, linux_fs::kReadableFileFlags);
        if (!fd)
            return fd.error();
        return linux_fs::readable_file(std::move(*fd), path);
    }
    NativeFd& folder = drive_folders_[static_cast<std::size_t>(letter - 'A')];
    // A failed open leaves the slot invalid, so the next file tries again.
    if (!folder.valid()) {
        auto opened = linux_fs::open_drive_folder(map_, path);
        if (!opened)
            return opened.error();
        folder = std::move(*opened);
    }
    auto fd = linux_fs::open_pinned_beneath(map_, folder.get(), path, linux_fs::kReadableFileFlags);
    if (!fd)
        return fd.error();
    return linux_fs::readable_file(std::move(*fd), path);
}

std::unique_ptr<FileReader> LinuxPlatform::file_reader()
{
    // The reader holds a reference to the map, which must outlive it.
    return std::make_unique<LinuxFileReader>(map_);
}

}  // namespace sorvane
