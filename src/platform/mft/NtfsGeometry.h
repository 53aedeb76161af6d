#pragma once

#include "ByteView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvane::mft {

// What the boot sector of an NTFS volume says about its layout.
struct NtfsGeometry {
    std::uint32_t bytes_per_sector = 0;
    std::uint32_t bytes_per_cluster = 0;
    std::uint32_t bytes_per_record = 0;  // one file record segment of the master file table
    std::uint64_t total_clusters = 0;
    std::uint64_t mft_cluster = 0;       // where the table's first piece starts
    std::uint64_t serial_number = 0;

    // Reads the first sector of a volume. The reason when it is no NTFS
    // boot sector, or one whose numbers no NTFS volume can have.
    static std::optional<NtfsGeometry> parse(ByteView boot, std::string* why_not);

    // Byte offset of a cluster, nullopt when it lies beyond the volume.
    std::optional<std::uint64_t> cluster_offset(std::uint64_t cluster) const;
};

}  // namespace sorvane::mft
