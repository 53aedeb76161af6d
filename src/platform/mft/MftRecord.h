#pragma once

#include "ByteView.h"
#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace sorvane::mft {

// One name of a file as a $FILE_NAME attribute holds it.
struct NameFact {
    std::uint64_t parent_reference = 0;
    ByteView utf16;  // the name's UTF-16LE units, inside the record's bytes
};

// A non-resident attribute's piece of the volume: its runs, still encoded.
struct RunsFact {
    ByteView runs;
    std::uint64_t lowest_vcn = 0;
    std::uint64_t data_size = 0;
};

// What the master file table says about one file, gathered from its base
// record and, through its attribute list, from its extension records.
// Views point into the record buffers, which must outlive the facts.
struct RecordFacts {
    bool has_standard_information = false;
    std::int64_t modified = 0;       // 100 ns since 1601-01-01 UTC
    std::uint32_t attributes = 0;    // as $STANDARD_INFORMATION keeps them

    std::vector<NameFact> names;     // DOS-only names left out
    bool has_main_data = false;      // the unnamed $DATA's first piece was seen
    std::uint64_t size = 0;          // its logical size
    std::uint64_t main_on_disk = 0;  // bytes the unnamed $DATA holds in clusters
    std::uint64_t main_initialized = 0;  // bytes of it ever written
    // Set by the caller to have every piece of the unnamed $DATA's runs kept
    // (the table's own record: where the table lies).
    bool collect_main_runs = false;
    std::vector<RunsFact> main_runs;
    std::uint64_t other_on_disk = 0; // named streams and a folder's index
    bool reparse_point = false;

    bool has_attribute_list = false;
    bool attribute_list_resident = false;
    ByteView attribute_list;         // resident value
    RunsFact attribute_list_runs;    // non-resident: where it lies

    void clear();
};

// Checks a record's update sequence and restores the bytes it replaced at
// the end of each 512-byte stride. A stride that does not end in the
// sequence number was written only in part (a torn write): an error.
Status apply_fixups(std::uint8_t* record, std::size_t size, std::uint64_t number);

// Whether a record is marked in use, read before any fixup (the flags lie
// in the first stride). False for a record never written.
bool record_in_use(ByteView record);

// The header of a record whose fixups were applied, checked against its size.
struct RecordHeader {
    bool in_use = false;
    bool directory = false;
    std::uint16_t sequence = 0;
    std::uint64_t base_reference = 0;  // non-zero: an extension record of that base
    std::uint32_t first_attribute = 0;
    std::uint32_t bytes_in_use = 0;
};
Result<RecordHeader> read_header(ByteView record, std::uint64_t number);

// Decides which attributes of a record to take: given type and attribute id.
using AttributeFilter = std::function<bool(std::uint32_t type, std::uint16_t id)>;

// Reads the attributes of a record whose header was read, adding what it
// finds to `facts` (clear() them first for a new file). Every offset and
// length is checked against the record; the first that does not fit makes
// the whole record an error. With a filter only the attributes it accepts
// are taken (an extension record holds those its base's list names).
Status parse_attributes(ByteView record, const RecordHeader& header, std::uint64_t number, RecordFacts& facts,
                        const AttributeFilter* filter = nullptr);

// The error for record `number`, as every step of the reader words it.
SysError record_error(std::uint64_t number, const char* reason);

}  // namespace sorvane::mft
