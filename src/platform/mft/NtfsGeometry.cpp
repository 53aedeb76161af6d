#include "NtfsGeometry.h"

#include <cstring>

namespace sorvane::mft {

namespace {

bool power_of_two(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A size given as a count of clusters, or, when negative, as 2 to the minus
// that count bytes (how records and index blocks smaller than a cluster are
// written).
std::uint64_t size_from_clusters(std::int8_t field, std::uint32_t bytes_per_cluster)
{
    if (field > 0)
        return static_cast<std::uint64_t>(field) * bytes_per_cluster;
    const int shift = -static_cast<int>(field);
    return shift >= 31 ? 0 : (std::uint64_t{1} << shift);
}

}  // namespace

std::optional<NtfsGeometry> NtfsGeometry::parse(ByteView boot, std::string* why_not)
{
    const auto refuse = [why_not](const char* reason) -> std::optional<NtfsGeometry> {
        if (why_not)
            *why_not = reason;
        return std::nullopt;
    };
    if (!boot.has(0, 512))
        return refuse("the boot sector is too short");
    if (std::memcmp(boot.data() + 3, "NTFS    ", 8) != 0)
        return refuse("not an NTFS volume");
    if (boot.u8(510) != 0x55 || boot.u8(511) != 0xAA)
        return refuse("the NTFS boot sector has no end signature");

    NtfsGeometry g;
    g.bytes_per_sector = boot.u16(0x0B);
    if (!power_of_two(g.bytes_per_sector) || g.bytes_per_sector < 256 || g.bytes_per_sector > 4096)
        return refuse("the NTFS boot sector gives an impossible sector size");
    // Above 128 the count is a power of two written as a negative exponent.
    const std::uint8_t spc = boot.u8(0x0D);
    const std::uint64_t sectors_per_cluster = spc <= 128 ? spc : (std::uint64_t{1} << (256 - spc));
    const std::uint64_t cluster = sectors_per_cluster * g.bytes_per_sector;
    if (!power_of_two(cluster) || cluster > (std::uint64_t{1} << 21))
        return refuse("the NTFS boot sector gives an impossible cluster size");
    g.bytes_per_cluster = static_cast<std::uint32_t>(cluster);

    const std::uint64_t record = size_from_clusters(static_cast<std::int8_t>(boot.u8(0x40)), g.bytes_per_cluster);
    // A record holds at least one 512-byte stride, and the format knows none over 64 KiB.
    if (!power_of_two(record) || record < 512 || record > 65536)
        return refuse("the NTFS boot sector gives an impossible record size");
    g.bytes_per_record = static_cast<std::uint32_t>(record);

    const std::uint64_t total_sectors = boot.u64(0x28);
    if (total_sectors > UINT64_MAX / g.bytes_per_sector)
        return refuse("the NTFS boot sector gives an impossible volume size");
    g.total_clusters = total_sectors / sectors_per_cluster;
    g.mft_cluster = boot.u64(0x30);
    if (g.total_clusters == 0 || g.mft_cluster >= g.total_clusters)
        return refuse("the NTFS boot sector puts the master file table outside the volume");
    g.serial_number = boot.u64(0x48);
    return g;
}

std::optional<std::uint64_t> NtfsGeometry::cluster_offset(std::uint64_t cluster) const
{
    if (cluster >= total_clusters)
        return std::nullopt;
    return cluster * bytes_per_cluster;  // total_clusters * cluster size fits: it came from a 64-bit sector count
}

}  // namespace sorvane::mft
