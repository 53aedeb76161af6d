#pragma once

#include "ByteView.h"
#include "NtfsGeometry.h"
#include "Result.h"

#include <cstdint>
#include <vector>

namespace sorvane::mft {

// A stretch of an attribute's clusters: `length` clusters from virtual
// cluster `vcn` on, lying at logical cluster `lcn` of the volume, or nowhere
// for a hole of a sparse or compressed attribute.
struct Run {
    std::uint64_t vcn = 0;
    std::uint64_t length = 0;
    std::uint64_t lcn = 0;
    bool sparse = false;
};

// Decodes an attribute's mapping pairs, starting at its lowest VCN. Each
// pair's sizes, the running cluster number and every run's end are checked:
// a run before the volume's start or past its end is an error.
Status decode_runs(ByteView pairs, std::uint64_t lowest_vcn, const NtfsGeometry& geometry, std::uint64_t record,
                   std::vector<Run>& out);

}  // namespace sorvane::mft
