/*
 * Turns the raw bytes of one file record into a RecordHeader and RecordFacts. The steps build on
 * each other: apply_fixups repairs the buffer in place, read_header checks the lengths, and
 * parse_attributes then walks the attributes within those lengths. For each attribute the walk
 * checks the bounds first and only then reads the content by type. The internal helpers return
 * nullptr for success or a fixed reason text, which the walk turns into an error carrying the
 * record number. Names, runs and a resident attribute list are kept as views into the record, and
 * facts add up over several calls, so a base record and its extension records can fill the same
 * RecordFacts.
 */
#include "MftRecord.h"

#include "NtfsFormat.h"

#include <cstring>
#include <string>

namespace sorvane::mft {

using namespace ntfs;

namespace {

// The length test has to come first, because memcmp knows nothing of the view's bounds; a view
// under four bytes simply does not match.
bool has_signature(ByteView record, const char* magic)
{
    return record.has(0, 4) && std::memcmp(record.data(), magic, 4) == 0;
}

// One attribute record, its header checked against the record.
struct Attribute {
    std::uint32_t type = 0;
    std::uint16_t id = 0;
    std::uint16_t flags = 0;
    bool resident = true;
    // Runs from the attribute's header to its stated length; the kAttr offsets count from its
    // start.
    ByteView whole;
    ByteView name;   // UTF-16LE units
    ByteView value;  // resident only
};

// Fills `a` from the attribute at `offset`. `end` is the record's bytes in use, not its full size,
// so leftovers behind the used part are never taken for an attribute.
const char* check_attribute(ByteView record, std::size_t offset, std::size_t end, Attribute& a)
{
    if (!record.has(offset, 8) || offset + 8 > end)
        return "an attribute runs past the end of the record";
    a.type = record.u32(offset + kAttrType);
    const std::uint32_t length = record.u32(offset + kAttrLength);
    // A zero length would keep the walk in parse_attributes on the same attribute forever.
    if (length == 0)
        return "an attribute has length zero";
    // The subtraction cannot wrap, since offset + 8 <= end was checked above. With offset 56 and
    // end 416, lengths up to 360 pass.
    if (length > end - offset)
        return "an attribute runs past the end of the record";
    a.whole = record.part(offset, length);
    a.resident = a.whole.u8(kAttrNonResident) == 0;
    // The smallest header depends on the form: 24 bytes resident, 64 non-resident. Later reads at
    // fixed offsets rely on this, except for the compressed size, which lies beyond the 64 bytes
    // and is checked where it is used.
    if (length < (a.resident ? kAttrResidentHeader : kAttrNonResidentHeader))
        return "an attribute is shorter than its header";
    a.flags = a.whole.u16(kAttrFlags);
    a.id = a.whole.u16(kAttrId);
    const std::size_t name_units = a.whole.u8(kAttrNameLength);
    const std::size_t name_offset = a.whole.u16(kAttrNameOffset);
    // The length counts UTF-16 units, so 4 units take 8 bytes. As the name is known not to be
    // empty here, an empty view can only mean that it did not fit.
    if (name_units != 0) {
        a.name = a.whole.part(name_offset, name_units * 2);
        if (a.name.size() == 0)
            return "an attribute's name runs past the attribute";
    } else {
        a.name = ByteView();
    }
    if (a.resident) {
        const std::size_t value_length = a.whole.u32(kAttrValueLength);
        const std::size_t value_offset = a.whole.u16(kAttrValueOffset);
        // Tested with has() and not by an empty view, because a value of length zero is valid: an
        // empty file has one.
        if (!a.whole.has(value_offset, value_length))
            return "an attribute's value runs past the attribute";
        a.value = a.whole.part(value_offset, value_length);
    }
    return nullptr;
}

// The sizes of a non-resident attribute's first piece; an error for sizes
// that contradict each other, so that no impossible size is ever reported.
const char* first_piece_sizes(const Attribute& a, std::uint64_t& size, std::uint64_t& on_disk)
{
    const std::uint64_t allocated = a.whole.u64(kAttrAllocatedSize);
    size = a.whole.u64(kAttrDataSize);
    const std::uint64_t initialized = a.whole.u64(kAttrInitializedSize);
    // What must hold is initialized <= size <= allocated. A file of 5000 bytes in two 4096-byte
    // clusters passes with 5000, 5000 and 8192; a size of 9000 there would not.
    if (size > allocated || initialized > size)
        return "an attribute's sizes contradict each other";
    on_disk = allocated;
    if (a.flags & (kAttrCompressionMask | kAttrSparse)) {
        // Compressed and sparse attributes hold fewer clusters than they span.
        // Their header is longer by that field: the runs start after it.
        if (a.whole.u16(kAttrRunsOffset) < kAttrCompressedHeader || a.whole.size() < kAttrCompressedHeader)
            return "a compressed or sparse attribute has no compressed size";
        on_disk = a.whole.u64(kAttrCompressedSize);
        if (on_disk > allocated)
            return "an attribute's sizes contradict each other";
    }
    return nullptr;
}

// Compares raw UTF-16LE bytes, so the match is exact and case-sensitive.
bool is_i30(ByteView name)
{
    static const std::uint8_t kI30[] = {'$', 0, 'I', 0, '3', 0, '0', 0};
    return name.size() == sizeof kI30 && std::memcmp(name.data(), kI30, sizeof kI30) == 0;
}

// Unnamed data supplies the file's size; a named stream adds only its clusters to other_on_disk,
// which is zero for a resident one.
const char* take_data(const Attribute& a, RecordFacts& facts)
{
    const bool named = a.name.size() != 0;
    std::uint64_t size = 0;
    std::uint64_t on_disk = 0;
    std::uint64_t initialized = 0;
    if (a.resident) {
        size = a.value.size();  // lies in the record itself: no cluster of its own
        initialized = size;
    } else {
        const std::uint64_t lowest_vcn = a.whole.u64(kAttrLowestVcn);
        // Must stay ahead of the return for later pieces below: a table in several pieces needs
        // the runs of all of them, not just those of the first.
        if (!named && facts.collect_main_runs) {
            const std::size_t runs_offset = a.whole.u16(kAttrRunsOffset);
            if (runs_offset < kAttrNonResidentHeader || runs_offset >= a.whole.size())
                return "an attribute's runs lie outside it";
            facts.main_runs.push_back(RunsFact{a.whole.part(runs_offset, a.whole.size() - runs_offset), lowest_vcn,
                                               a.whole.u64(kAttrDataSize)});
        }
        if (lowest_vcn != 0)
            return nullptr;  // a later piece: its size fields mean nothing
        if (const char* why = first_piece_sizes(a, size, on_disk))
            return why;
        initialized = a.whole.u64(kAttrInitializedSize);
    }
    if (named) {
        facts.other_on_disk += on_disk;
        return nullptr;
    }
    // Facts carry over from record to record, so this also catches a second first piece in an
    // extension record, which would otherwise replace the sizes already taken.
    if (facts.has_main_data)
        return "the file has two first pieces of its data";
    facts.has_main_data = true;
    facts.size = size;
    facts.main_on_disk = on_disk;
    facts.main_initialized = initialized;
    return nullptr;
}

const char* take_attribute(const Attribute& a, RecordFacts& facts)
{
    switch (a.type) {
    case kStandardInformation:
        // The minimum of 0x24 bytes is just enough for the last field read here, four bytes at
        // 0x20.
        if (!a.resident || a.value.size() < kSiMinimum)
            return "the standard information is damaged";
        facts.has_standard_information = true;
        facts.modified = a.value.i64(kSiModified);
        facts.attributes = a.value.u32(kSiAttributes);
        return nullptr;
    case kFileName: {
        if (!a.resident || a.value.size() < kFnName)
            return "a file name attribute is damaged";
        const std::size_t units = a.value.u8(kFnNameLength);
        // The name follows 66 fixed bytes, so one of 5 units needs a value of at least 76 bytes.
        const ByteView name = a.value.part(kFnName, units * 2);
        if (units == 0 || name.size() == 0)
            return "a file name attribute is damaged";
        // Comes after the checks, so a damaged alias still makes the record an error.
        if (a.value.u8(kFnNamespace) == kNamespaceDos)
            return nullptr;  // the short alias of a name listed under its long form
        facts.names.push_back(NameFact{a.value.u64(kFnParent), name});
        return nullptr;
    }
    case kData:
        return take_data(a, facts);
    case kIndexAllocation:
        // Only the first piece is counted, as its sizes stand for the whole index; later pieces
        // would count it again.
        if (!a.resident && is_i30(a.name) && a.whole.u64(kAttrLowestVcn) == 0) {
            std::uint64_t size = 0, on_disk = 0;
            if (const char* why = first_piece_sizes(a, size, on_disk))
                return why;
            facts.other_on_disk += on_disk;
        }
        return nullptr;
    case kReparsePoint:
        facts.reparse_point = true;
        return nullptr;
    case kAttributeList:
        if (facts.has_attribute_list)
            return "the file has two attribute lists";
        facts.has_attribute_list = true;
        facts.attribute_list_resident = a.resident;
        if (a.resident) {
            facts.attribute_list = a.value;
        } else {
            const std::size_t runs_offset = a.whole.u16(kAttrRunsOffset);
            if (runs_offset < kAttrNonResidentHeader || runs_offset >= a.whole.size())
                return "the attribute list's runs lie outside it";
            std::uint64_t size = 0, on_disk = 0;
            // Called for the checks and the list's size; on_disk is dropped, so the list's own
            // clusters are in no total.
            if (const char* why = first_piece_sizes(a, size, on_disk))
                return why;
            facts.attribute_list_runs =
                RunsFact{a.whole.part(runs_offset, a.whole.size() - runs_offset), a.whole.u64(kAttrLowestVcn), size};
        }
        return nullptr;
    // Other types are no error; the walk steps over them by their length.
    default:
        return nullptr;
    }
}

}  // namespace

// Leaves collect_main_runs as it is, being the caller's setting and not a fact; whoever reuses the
// object for another file must reset it.
void RecordFacts::clear()
{
    has_standard_information = false;
    modified = 0;
    attributes = 0;
    names.clear();
    has_main_data = false;
    size = 0;
    main_on_disk = 0;
    main_initialized = 0;
    main_runs.clear();
    other_on_disk = 0;
    reparse_point = false;
    has_attribute_list = false;
    attribute_list_resident = false;
    attribute_list = ByteView();
    attribute_list_runs = RunsFact{};
}

SysError record_error(std::uint64_t number, const char* reason)
{
    SysError e;
    e.path = "$MFT record " + std::to_string(number);
    e.message = reason;
    return e;
}

bool record_in_use(ByteView record)
{
    return has_signature(record, "FILE") && (record.u16(kRecordFlags) & kRecordInUse) != 0;
}

// Works in place and only once per read: after a successful pass the stride ends hold their real
// bytes, so a second call would normally report a torn record.
Status apply_fixups(std::uint8_t* record, std::size_t size, std::uint64_t number)
{
    const ByteView view(record, size);
    if (!has_signature(view, "FILE"))
        return record_error(number, has_signature(view, "BAAD") ? "the system marked the record bad"
                                                                : "the record has no FILE signature");
    if (size < kFixupStride || size % kFixupStride != 0)
        return record_error(number, "the record size is no multiple of 512 bytes");
    const std::size_t usa_offset = view.u16(kRecordUsaOffset);
    const std::size_t usa_count = view.u16(kRecordUsaCount);
    // One entry for the sequence number itself, then one per stride.
    if (usa_count != size / kFixupStride + 1)
        return record_error(number, "the update sequence does not cover the record");
    // The array must lie between the fixed header and byte 510, so restoring the first stride's
    // end cannot overwrite the array itself.
    if (usa_offset < kRecordHeaderMinimum || usa_offset % 2 != 0 || !view.has(usa_offset, usa_count * 2) ||
        usa_offset + usa_count * 2 > kFixupStride - 2)
        return record_error(number, "the update sequence lies outside the record header");
    const std::uint16_t usn = view.u16(usa_offset);
    // All strides are checked before any is changed, so a torn record is left as it was read. In a
    // 1024-byte record the two ends are at 510 and 1022.
    for (std::size_t i = 1; i < usa_count; ++i) {
        const std::size_t end = i * kFixupStride - 2;
        if (view.u16(end) != usn)
            return record_error(number, "a torn record: a stride does not end in the update sequence number");
    }
    for (std::size_t i = 1; i < usa_count; ++i) {
        const std::size_t end = i * kFixupStride - 2;
        // Entry 0 is the sequence number, so stride i takes entry i. With the array at 48, bytes
        // 510 and 511 come from 50 and 51, bytes 1022 and 1023 from 52 and 53.
        record[end] = record[usa_offset + 2 * i];
        record[end + 1] = record[usa_offset + 2 * i + 1];
    }
    return {};
}

// A record not in use, or an extension record, is no error here; the header reports both and
// leaves the choice to the caller.
Result<RecordHeader> read_header(ByteView record, std::uint64_t number)
{
    if (!record.has(0, kRecordHeaderMinimum))
        return record_error(number, "the record is shorter than its header");
    RecordHeader h;
    const std::uint16_t flags = record.u16(kRecordFlags);
    h.in_use = (flags & kRecordInUse) != 0;
    h.directory = (flags & kRecordIsDirectory) != 0;
    h.sequence = record.u16(kRecordSequence);
    h.base_reference = record.u64(kRecordBaseReference);
    h.first_attribute = record.u16(kRecordFirstAttribute);
    h.bytes_in_use = record.u32(kRecordBytesInUse);
    // The allocated length must equal the buffer's size exactly, while the used length may be
    // smaller. parse_attributes relies on the latter as its end.
    if (h.bytes_in_use > record.size() || record.u32(kRecordBytesAllocated) != record.size())
        return record_error(number, "the record's lengths do not match its size");
    const std::size_t usa_end = record.u16(kRecordUsaOffset) + std::size_t{2} * record.u16(kRecordUsaCount);
    // Attributes may not overlap the update sequence array: with the array at 48 and 3 entries it
    // ends at 54, so a first attribute at 56 passes.
    if (h.first_attribute < usa_end || h.first_attribute >= h.bytes_in_use)
        return record_error(number, "the record's first attribute lies outside it");
    return h;
}

// On an error, `facts` keeps what earlier attributes added, so the caller must not use it as
// complete.
Status parse_attributes(ByteView record, const RecordHeader& header, std::uint64_t number, RecordFacts& facts,
                        const AttributeFilter* filter)
{
    const std::size_t end = header.bytes_in_use;
    std::size_t offset = header.first_attribute;
    for (;;) {
        // Only four bytes are asked for, because the end marker is a bare type without a length.
        // Running out of bytes before the marker is an error.
        if (!record.has(offset, 4) || offset + 4 > end)
            return record_error(number, "the attributes run past the end of the record");
        if (record.u32(offset) == kEndOfAttributes)
            return {};
        Attribute a;
        if (const char* why = check_attribute(record, offset, end, a))
            return record_error(number, why);
        // An attribute the filter refuses has still passed check_attribute, since its length is
        // needed to reach the next one. From 56, lengths 96 and 104 lead to 152 and then 256.
        if (!filter || (*filter)(a.type, a.id)) {
            if (const char* why = take_attribute(a, facts))
                return record_error(number, why);
        }
        offset += a.whole.size();  // never zero: checked above
    }
}

}  // namespace sorvane::mft
