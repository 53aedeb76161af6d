/*
 * Tries to list a whole NTFS drive from its master file table, and otherwise gives the reason why
 * the folders must be walked instead. The checks on the root, the mount's type, nested mounts and
 * drives, and the source's path come first; only then is the source opened and read. A failure at
 * any step, cancellation included, ends in walk_reason, so the result is given either a table or a
 * reason.
 */
#include "LinuxPlatform.h"

#include "LinuxMountTable.h"
#include "LinuxVolumeSource.h"
#include "MftReader.h"

#include <sys/stat.h>

namespace sorvane {

namespace {

WholeDriveListing walk_because(std::string reason)
{
    WholeDriveListing out;
    out.walk_reason = std::move(reason);
    return out;
}

bool is_ntfs3g_type(const std::string& type)
{
    // ntfs-3g shows an image file as "fuse", a block device as "fuseblk";
    // some builds name themselves after the dot.
    return type == "fuse" || type == "fuseblk" || type == "fuse.ntfs-3g" || type == "fuseblk.ntfs-3g" ||
           type == "fuse.lowntfs-3g" || type == "fuseblk.lowntfs-3g";
}

bool is_drive_root(const std::string& root)
{
    // "C:\" passes; "C:" and "C:\Users" do not. The first character is not checked here.
    return root.size() == 3 && root[1] == ':' && root[2] == '\\';
}

}  // namespace

WholeDriveListing LinuxPlatform::list_whole_drive(const std::string& root, const std::atomic<bool>* cancel)
{
    const auto native = is_drive_root(root) ? map_.to_native(root) : std::nullopt;
    if (!native)
        return walk_because(root + " is no drive root");
    const LinuxMountTable mounts = LinuxMountTable::of_this_process();
    const MountEntry* mount = mounts.mounted_at(*native);
    if (!mount || !is_ntfs3g_type(mount->type) || mount->root != "/")
        return walk_because("the drive's folder is not the root of an ntfs-3g mount");
    // The walk treats whatever is mounted inside as a leaf it never enters;
    // the table knows nothing of those mounts.
    if (mounts.has_mounts_below(*native))
        return walk_because("other file systems are mounted inside the drive");
    // The closing slash keeps siblings apart: for /mnt/c the prefix is /mnt/c/, which /mnt/c/data
    // matches and /mnt/c2 does not. The drive itself is shorter than the prefix and so is passed
    // over.
    const std::string prefix = *native == "/" ? *native : *native + "/";
    for (const DriveMap::Drive& d : map_.drives()) {
        if (d.native.size() > prefix.size() && d.native.compare(0, prefix.size(), prefix) == 0)
            return walk_because("another drive lies inside the drive");
    }
    if (mount->source.empty() || mount->source[0] != '/')
        return walk_because("the mount's source is no file or device: " + mount->source);
    struct stat drive_stat {};
    if (::stat(native->c_str(), &drive_stat) != 0)
        return walk_because("the drive's folder cannot be read");

    auto source = LinuxVolumeSource::open(mount->source);
    if (!source)
        return walk_because("the mount's source cannot be read: " + source.error().text());
    mft::MftReader reader(**source);
    reader.set_cancel_flag(cancel);
    // ntfs-3g numbers each file's inode by its record, without the sequence.
    mft::IdentityRule identity;
    // Left unset, the reader would use the volume's serial number instead of the device number
    // stat reports.
    identity.volume = static_cast<std::uint64_t>(drive_stat.st_dev);
    identity.with_sequence = false;
    auto listing = reader.read(identity);
    if (!listing)
        return walk_because("the master file table could not be read: " + listing.error().text());
    // One damaged record is enough to give up the table, since its file could be absent from the
    // listing.
    if (reader.damaged_count() != 0)
        return walk_because("the master file table has " + std::to_string(reader.damaged_count()) +
                            " damaged records (" + reader.damaged().front().text() + ")");
    WholeDriveListing out;
    out.table = std::move(*listing);
    return out;
}

}  // namespace sorvane
