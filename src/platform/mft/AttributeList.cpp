/*
 * Steps through the packed entries of an attribute list, checking each one's bounds before its
 * fields are read and copied to `out`. On an error the entries before the damaged one stay in
 * `out`.
 */
#include "AttributeList.h"

#include "MftRecord.h"
#include "NtfsFormat.h"

namespace sorvane::mft {

using namespace ntfs;

Status parse_attribute_list(ByteView list, std::uint64_t record, std::vector<AttributeListEntry>& out)
{
    std::size_t pos = 0;
    while (pos < list.size()) {
        if (!list.has(pos, kAlMinimum))
            return record_error(record, "an attribute list entry runs past the list");
        const std::size_t length = list.u16(pos + kAlLength);
        // The minimum also guarantees progress: a length of 0 would leave pos unchanged and the
        // loop endless.
        if (length < kAlMinimum || !list.has(pos, length))
            return record_error(record, "an attribute list entry has an impossible length");
        const std::size_t name_units = list.u8(pos + kAlNameLength);
        const std::size_t name_offset = list.u8(pos + kAlNameOffset);
        // Names are counted in 16-bit units: 5 units at offset 26 need an entry of at least 36
        // bytes.
        if (name_units != 0 && (name_offset < kAlMinimum || name_offset + name_units * 2 > length))
            return record_error(record, "an attribute list entry's name runs past it");
        AttributeListEntry e;
        e.type = list.u32(pos + kAlType);
        e.lowest_vcn = list.u64(pos + kAlLowestVcn);
        e.reference = list.u64(pos + kAlReference);
        e.id = list.u16(pos + kAlId);
        e.name_units = static_cast<std::uint8_t>(name_units);
        out.push_back(e);
        pos += length;
    }
    return {};
}

}  // namespace sorvane::mft
