/*
 * Builds NTFS file records byte by byte in memory, and small volumes that hold them. The builder's
 * setters patch a header buffer, while its attribute methods assemble a value and end up in
 * attribute(), which pads, numbers and appends it to a second buffer. bytes() joins the two
 * buffers in a copy, closes the record and applies the update sequence last, so the builder itself
 * stays unsealed and can still be extended. NtfsTestVolume writes a boot sector into a zeroed
 * image and uses the same builder for records 0 and 5.
 */
#include "NtfsRecordBuilder.h"

#include <cstring>

namespace sorvane::testing {

// Grows the buffer when the write reaches past its end and never shrinks it, so passing out.size()
// as the offset appends. Bits above the given width are dropped: 0x0A0B in 2 bytes is stored as 0B
// 0A. The width must not exceed 8, the size of the value.
void put_le(std::vector<std::uint8_t>& out, std::size_t offset, std::uint64_t value, std::size_t bytes)
{
    if (out.size() < offset + bytes)
        out.resize(offset + bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

namespace {

std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

void put_name(std::vector<std::uint8_t>& out, std::size_t offset, const std::u16string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
        put_le(out, offset + 2 * i, name[i], 2);
}

}  // namespace

NtfsRecordBuilder::NtfsRecordBuilder(std::size_t size, std::uint16_t sequence) : size_(size), head_(0x38, 0)
{
    std::memcpy(head_.data(), "FILE", 4);
    put_le(head_, 0x04, kUsaOffset, 2);
    // One slot for the sequence number plus one for each 512-byte stride: 3 for a record of 1024
    // bytes.
    put_le(head_, 0x06, size / 512 + 1, 2);
    put_le(head_, 0x10, sequence, 2);
    put_le(head_, 0x12, 1, 2);
    put_le(head_, 0x16, 1, 2);  // in use
    put_le(head_, 0x1C, size, 4);
    // The first attribute starts after the update sequence array, rounded up to 8. For 1024 bytes
    // that is 0x30 + 6 = 0x36, so 0x38; a 4096-byte record has 9 slots and starts at 0x48, which
    // is why the header may have to grow.
    const std::size_t first = align8(kUsaOffset + 2 * (size / 512 + 1));
    head_.resize(first, 0);
    put_le(head_, 0x14, first, 2);
}

NtfsRecordBuilder& NtfsRecordBuilder::in_use(bool yes)
{
    // Changes bit 0 alone, so the directory flag in bit 1 survives whatever the order of calls.
    head_[0x16] = static_cast<std::uint8_t>(yes ? (head_[0x16] | 1) : (head_[0x16] & ~1));
    return *this;
}

NtfsRecordBuilder& NtfsRecordBuilder::directory(bool yes)
{
    head_[0x16] = static_cast<std::uint8_t>(yes ? (head_[0x16] | 2) : (head_[0x16] & ~2));
    return *this;
}

NtfsRecordBuilder& NtfsRecordBuilder::base(std::uint64_t reference)
{
    put_le(head_, 0x20, reference, 8);
    return *this;
}

// The length is written after the padding and therefore includes it. The header has its final size
// since the constructor, so the offset noted here counts from the start of the finished record.
NtfsRecordBuilder& NtfsRecordBuilder::attribute(std::vector<std::uint8_t> bytes)
{
    bytes.resize(align8(bytes.size()), 0);
    put_le(bytes, 0x04, bytes.size(), 4);
    put_le(bytes, 0x0E, next_id_++, 2);
    attribute_offsets_.push_back(head_.size() + attributes_.size());
    attributes_.insert(attributes_.end(), bytes.begin(), bytes.end());
    return *this;
}

NtfsRecordBuilder& NtfsRecordBuilder::resident(std::uint32_t type, const std::vector<std::uint8_t>& value,
                                               const std::u16string& name, std::uint16_t flags)
{
    std::vector<std::uint8_t> a(0x18, 0);
    put_le(a, 0x00, type, 4);
    put_le(a, 0x09, name.size(), 1);
    put_le(a, 0x0A, 0x18, 2);
    put_le(a, 0x0C, flags, 2);
    put_name(a, 0x18, name);
    // The value follows the name at the next multiple of 8: a name of 3 characters ends at 0x1E
    // and puts the value at 0x20, no name puts it at 0x18.
    const std::size_t value_offset = align8(0x18 + 2 * name.size());
    put_le(a, 0x10, value.size(), 4);
    put_le(a, 0x14, value_offset, 2);
    a.resize(value_offset, 0);
    a.insert(a.end(), value.begin(), value.end());
    return attribute(std::move(a));
}

NtfsRecordBuilder& NtfsRecordBuilder::non_resident(std::uint32_t type, std::uint64_t lowest_vcn,
                                                   std::uint64_t allocated, std::uint64_t size,
                                                   std::uint64_t initialized, const std::vector<std::uint8_t>& runs,
                                                   const std::u16string& name, std::uint16_t flags,
                                                   std::uint64_t compressed)
{
    // Compressed and sparse attributes carry an extra 8-byte field at 0x40, which moves the name
    // and the runs back by 8.
    const bool with_compressed = (flags & 0x80FF) != 0;
    const std::size_t header = with_compressed ? 0x48 : 0x40;
    std::vector<std::uint8_t> a(header, 0);
    put_le(a, 0x00, type, 4);
    put_le(a, 0x08, 1, 1);
    put_le(a, 0x09, name.size(), 1);
    put_le(a, 0x0A, header, 2);
    put_le(a, 0x0C, flags, 2);
    put_le(a, 0x10, lowest_vcn, 8);
    // The last cluster number is inclusive: 16384 bytes from cluster 0 make 4 clusters and give 3.
    put_le(a, 0x18, lowest_vcn + (allocated + 4095) / 4096 - (allocated ? 1 : 0), 8);
    put_le(a, 0x28, allocated, 8);
    put_le(a, 0x30, size, 8);
    put_le(a, 0x38, initialized, 8);
    if (with_compressed)
        put_le(a, 0x40, compressed, 8);
    put_name(a, header, name);
    const std::size_t runs_offset = align8(header + 2 * name.size());
    put_le(a, 0x20, runs_offset, 2);
    a.resize(runs_offset, 0);
    a.insert(a.end(), runs.begin(), runs.end());
    a.push_back(0);  // the runs' end
    return attribute(std::move(a));
}

NtfsRecordBuilder& NtfsRecordBuilder::standard_information(std::int64_t modified, std::uint32_t attributes)
{
    std::vector<std::uint8_t> v(0x48, 0);
    put_le(v, 0x00, static_cast<std::uint64_t>(modified), 8);
    put_le(v, 0x08, static_cast<std::uint64_t>(modified), 8);
    put_le(v, 0x10, static_cast<std::uint64_t>(modified), 8);
    put_le(v, 0x18, static_cast<std::uint64_t>(modified), 8);
    put_le(v, 0x20, attributes, 4);
    return resident(0x10, v);
}

NtfsRecordBuilder& NtfsRecordBuilder::file_name(std::uint64_t parent_reference, const std::u16string& name,
                                                std::uint8_t namespace_)
{
    // The fixed part is 0x42 bytes long and the name follows it directly, so put_name() extends
    // the buffer.
    std::vector<std::uint8_t> v(0x42, 0);
    put_le(v, 0x00, parent_reference, 8);
    put_le(v, 0x30, 999999, 8);  // a stale size: never to be believed
    put_le(v, 0x40, name.size(), 1);
    put_le(v, 0x41, namespace_, 1);
    put_name(v, 0x42, name);
    return resident(0x30, v);
}

std::vector<std::uint8_t> NtfsRecordBuilder::bytes() const
{
    std::vector<std::uint8_t> out = head_;
    out.insert(out.end(), attributes_.begin(), attributes_.end());
    put_le(out, out.size(), 0xFFFFFFFF, 4);
    put_le(out, out.size(), 0, 4);
    // Taken before the zero fill, so the used length covers the attributes and the 8 bytes of the
    // end marker but not the padding. All of that has to fit into size_.
    put_le(out, 0x18, out.size(), 4);
    out.resize(size_, 0);
    // The update sequence: each stride's last two bytes move into the array
    // and the sequence number takes their place.
    const std::uint16_t usn = 0x0A0B;
    put_le(out, kUsaOffset, usn, 2);
    // The original bytes must be saved before the sequence number overwrites them. With 1024
    // bytes, those at 510 go to 0x32 and those at 1022 to 0x34.
    for (std::size_t i = 1; i <= size_ / 512; ++i) {
        const std::size_t end = i * 512 - 2;
        out[kUsaOffset + 2 * i] = out[end];
        out[kUsaOffset + 2 * i + 1] = out[end + 1];
        put_le(out, end, usn, 2);
    }
    return out;
}

// Each run becomes a byte with the two field widths, the length, and the signed distance from the
// previous run's start. A single run of 16 clusters at cluster 4 gives 11 10 04. The terminating
// zero is left to non_resident().
std::vector<std::uint8_t> encode_runs(const std::vector<std::pair<std::uint64_t, std::uint64_t>>& runs)
{
    std::vector<std::uint8_t> out;
    std::int64_t previous = 0;
    for (const auto& [length, lcn] : runs) {
        const std::int64_t delta = static_cast<std::int64_t>(lcn) - previous;
        previous = static_cast<std::int64_t>(lcn);
        std::vector<std::uint8_t> len_bytes, off_bytes;
        for (std::uint64_t l = length; l != 0; l >>= 8)
            len_bytes.push_back(static_cast<std::uint8_t>(l));
        std::int64_t d = delta;
        // Bytes are added until the top bit of the last one agrees with the sign. A distance of
        // 200 needs C8 00, because C8 alone would read as -56; -64 fits in C0.
        do {
            off_bytes.push_back(static_cast<std::uint8_t>(d));
            d >>= 8;
        } while (!((d == 0 && !(off_bytes.back() & 0x80)) || (d == -1 && (off_bytes.back() & 0x80))));
        out.push_back(static_cast<std::uint8_t>(len_bytes.size() | (off_bytes.size() << 4)));
        out.insert(out.end(), len_bytes.begin(), len_bytes.end());
        out.insert(out.end(), off_bytes.begin(), off_bytes.end());
    }
    return out;
}

NtfsTestVolume::NtfsTestVolume(std::size_t records, std::size_t clusters) : bytes_(clusters * 4096, 0)
{
    std::memcpy(bytes_.data() + 3, "NTFS    ", 8);
    put_le(bytes_, 0x0B, 512, 2);
    put_le(bytes_, 0x0D, 8, 1);
    put_le(bytes_, 0x28, clusters * 8, 8);
    put_le(bytes_, 0x30, kTableCluster, 8);
    put_le(bytes_, 0x38, 2, 8);
    put_le(bytes_, 0x40, 0xF6, 1);  // -10: records of 2^10 bytes
    put_le(bytes_, 0x48, kSerial, 8);
    bytes_[510] = 0x55;
    bytes_[511] = 0xAA;
    const std::uint64_t table_bytes = records * 1024;
    const std::uint64_t table_clusters = (table_bytes + 4095) / 4096;
    NtfsRecordBuilder mft;
    // The parent reference holds the record number in the low 48 bits and the sequence number
    // above them. Its 5 has to match the sequence given to the root record below, which names
    // itself as its parent.
    mft.directory(false)
        .standard_information(0, 6)
        .file_name(5 | (5ull << 48), u"$MFT", 3)
        .non_resident(0x80, 0, table_clusters * 4096, table_bytes, table_bytes,
                      encode_runs({{table_clusters, kTableCluster}}));
    put_record(0, mft.bytes());
    NtfsRecordBuilder root(1024, 5);
    root.directory(true).standard_information(0, 6).file_name(5 | (5ull << 48), u".", 3);
    put_record(5, root.bytes());
}

// Copies the record as it is, so it should be no longer than the 1024 bytes of a slot and must end
// inside the image.
void NtfsTestVolume::put_record(std::uint64_t number, const std::vector<std::uint8_t>& record)
{
    std::memcpy(bytes_.data() + record_offset(number), record.data(), record.size());
}

}  // namespace sorvane::testing
