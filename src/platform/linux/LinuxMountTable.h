#pragma once

#include <string>
#include <vector>

namespace sorvane {

// The mounts of this process as /proc/self/mountinfo lists them.
struct MountEntry {
    std::string root;         // the folder of the mounted file system shown here ("/": all of it)
    std::string mount_point;  // where it is shown
    std::string type;         // "ext4", "fuseblk", ...
    std::string source;       // "/dev/sda1", "/images/disk.img", ...
};

class LinuxMountTable {
public:
    // Parses the text of a mountinfo file; lines it cannot read are skipped.
    static LinuxMountTable parse(const std::string& text);
    static LinuxMountTable of_this_process();

    const std::vector<MountEntry>& mounts() const { return mounts_; }

    // The mount shown at exactly `folder` (the last one: it hides those
    // before it), or nullptr.
    const MountEntry* mounted_at(const std::string& folder) const;
    // Whether anything else is mounted below `folder`.
    bool has_mounts_below(const std::string& folder) const;

private:
    std::vector<MountEntry> mounts_;
};

}  // namespace sorvane
