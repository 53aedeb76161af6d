#pragma once

#include <cstdint>
#include <tuple>

namespace sorvane {

// What makes two names one file: hard links share it. On Windows the volume
// serial number and the file ID; on the Linux stand-in device and inode.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t id_high = 0;
    std::uint64_t id_low = 0;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.volume == b.volume && a.id_high == b.id_high && a.id_low == b.id_low;
    }
    friend bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
    friend bool operator<(const FileIdentity& a, const FileIdentity& b)
    {
        return std::tie(a.volume, a.id_high, a.id_low) < std::tie(b.volume, b.id_high, b.id_low);
    }
};

}  // namespace sorvane
