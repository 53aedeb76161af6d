#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::testing {

// Hand-made NTFS file records and small volumes, for tests that need a record
// exactly so (and then damaged just so) without a disk.
class NtfsRecordBuilder {
public:
    explicit NtfsRecordBuilder(std::size_t size = 1024, std::uint16_t sequence = 1);

    NtfsRecordBuilder& in_use(bool yes);
    NtfsRecordBuilder& directory(bool yes);
    NtfsRecordBuilder& base(std::uint64_t reference);

    NtfsRecordBuilder& standard_information(std::int64_t modified, std::uint32_t attributes);
    // namespace_: 0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS
    NtfsRecordBuilder& file_name(std::uint64_t parent_reference, const std::u16string& name,
                                 std::uint8_t namespace_ = 1);
    NtfsRecordBuilder& resident(std::uint32_t type, const std::vector<std::uint8_t>& value,
                                const std::u16string& name = {}, std::uint16_t flags = 0);
    NtfsRecordBuilder& non_resident(std::uint32_t type, std::uint64_t lowest_vcn, std::uint64_t allocated,
                                    std::uint64_t size, std::uint64_t initialized,
                                    const std::vector<std::uint8_t>& runs, const std::u16string& name = {},
                                    std::uint16_t flags = 0, std::uint64_t compressed = 0);

    // The record with its end marker, lengths and update sequence applied,
    // as it lies on disk.
    std::vector<std::uint8_t> bytes() const;
    // Offset of the n-th attribute added.
    std::size_t attribute_offset(std::size_t n) const { return attribute_offsets_.at(n); }

    static constexpr std::size_t kUsaOffset = 0x30;

private:
    NtfsRecordBuilder& attribute(std::vector<std::uint8_t> bytes);

    std::size_t size_;
    std::vector<std::uint8_t> head_;
    std::vector<std::uint8_t> attributes_;
    std::vector<std::size_t> attribute_offsets_;
    std::uint16_t next_id_ = 0;
};

// A value as little-endian bytes.
void put_le(std::vector<std::uint8_t>& out, std::size_t offset, std::uint64_t value, std::size_t bytes);

// One mapping pair list: runs of (length, absolute lcn), encoded relative.
std::vector<std::uint8_t> encode_runs(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs);

// A small NTFS volume in memory: 4 KiB clusters, 1 KiB records, a table of
// `records` records at cluster 4 (record 0 describes it, record 5 is the
// root folder). Records 16 and up are the test's.
class NtfsTestVolume {
public:
    explicit NtfsTestVolume(std::size_t records = 64, std::size_t clusters = 256);
    void put_record(std::uint64_t number, const std::vector<std::uint8_t>& record);
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::size_t record_offset(std::uint64_t number) const { return kTableCluster * 4096 + number * 1024; }

    static constexpr std::uint64_t kTableCluster = 4;
    static constexpr std::uint64_t kSerial = 0x1122334455667788ull;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace sorvane::testing
