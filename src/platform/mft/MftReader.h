#pragma once

#include "AttributeList.h"
#include "DataRuns.h"
#include "MftRecord.h"
#include "NtfsGeometry.h"
#include "VolumeListing.h"
#include "VolumeSource.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvane::mft {

// How the listing names a file's identity: the volume's number, and the
// file's record number with or without the record's sequence number above it
// (Windows' file ID has it; ntfs-3g's inode number is the record number alone).
struct IdentityRule {
    std::optional<std::uint64_t> volume;  // nullopt: the volume's serial number
    bool with_sequence = true;
};

struct MftStatistics {
    std::uint64_t records = 0;            // records of the table read
    std::uint64_t in_use = 0;             // of them, marked in use
    std::uint64_t table_pieces = 0;       // stretches of the volume the table lies in
    std::uint64_t extension_records = 0;  // records read through attribute lists
    std::uint64_t table_bytes = 0;
};

// Lists a whole NTFS volume from its master file table: the boot sector says
// where the table starts, record 0 (the table's own entry) where all of it
// lies, and the table is then read in large sequential chunks. Each record is
// numbered by its place in the table; each name of each file in use becomes
// one entry of the listing (the volume's own files and short DOS aliases left
// out). A record that cannot be read as the format says is left out and
// noted in damaged(); a fault of the volume as a whole (no NTFS, a table that
// cannot be found or read) fails the whole read.
class MftReader {
public:
    explicit MftReader(VolumeSource& source);

    // Reads at most this many bytes of the table (the system's own figure).
    void set_table_limit(std::uint64_t bytes) { table_limit_ = bytes; }
    void set_cancel_flag(const std::atomic<bool>* flag) { cancel_ = flag; }

    Result<VolumeListing> read(const IdentityRule& identity = {});

    const NtfsGeometry& geometry() const { return geometry_; }
    const MftStatistics& statistics() const { return stats_; }
    // The records left out, the first kMaxDamageKept of them; how many in all.
    const std::vector<SysError>& damaged() const { return damaged_; }
    std::uint64_t damaged_count() const { return damaged_count_; }

    static constexpr std::size_t kMaxDamageKept = 64;
    static constexpr std::size_t kChunkBytes = 1 << 20;
    // The format caps an attribute list at 256 KiB.
    static constexpr std::uint64_t kMaxAttributeList = 256 << 10;

private:
    Status read_boot_sector();
    Status locate_table();
    Status add_table_pieces(RecordFacts& facts);
    Status read_table_bytes(std::uint64_t position, std::uint8_t* buffer, std::size_t size);
    Status read_record(std::uint64_t number, std::vector<std::uint8_t>& buffer);
    Result<ByteView> attribute_list_bytes(const RecordFacts& facts, std::uint64_t number);
    Status resolve_attribute_list(std::uint64_t number, const RecordHeader& header, RecordFacts& facts);
    Status read_records(VolumeListing& out);
    void take_base_record(std::uint8_t* record, std::uint64_t number, VolumeListing& out);
    Status list_file(std::uint64_t number, const RecordHeader& header, const RecordFacts& facts,
                     VolumeListing& out);
    void note_damage(SysError error);
    bool canceled() const { return cancel_ && cancel_->load(); }

    VolumeSource& source_;
    std::uint64_t table_limit_ = UINT64_MAX;
    const std::atomic<bool>* cancel_ = nullptr;
    NtfsGeometry geometry_;
    std::vector<Run> table_runs_;
    std::uint64_t record_count_ = 0;
    MftStatistics stats_;
    std::vector<SysError> damaged_;
    std::uint64_t damaged_count_ = 0;

    // Reused from file to file.
    RecordFacts facts_;
    std::vector<AttributeListEntry> list_entries_;
    std::vector<std::uint8_t> list_buffer_;
    std::vector<std::vector<std::uint8_t>> extension_buffers_;
    std::vector<std::uint8_t> single_record_;
    std::vector<Run> scratch_runs_;
};

}  // namespace sorvane::mft
