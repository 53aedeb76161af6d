#pragma once

#include "ByteView.h"
#include "Result.h"

#include <cstdint>
#include <vector>

namespace sorvane::mft {

// One entry of a file's $ATTRIBUTE_LIST: which record holds which attribute
// (or which piece of it).
struct AttributeListEntry {
    std::uint32_t type = 0;
    std::uint64_t lowest_vcn = 0;
    std::uint64_t reference = 0;  // the record holding it, with its sequence number
    std::uint16_t id = 0;
    std::uint8_t name_units = 0;  // 0: the unnamed attribute of its type
};

// Reads the entries of an attribute list's value; a damaged entry makes the
// whole list an error (the file's attributes could not all be found).
Status parse_attribute_list(ByteView list, std::uint64_t record, std::vector<AttributeListEntry>& out);

}  // namespace sorvane::mft
