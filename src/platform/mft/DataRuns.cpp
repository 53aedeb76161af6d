/*
 * Expands the packed runs of an attribute into a list of cluster stretches, appended to `out` in
 * VCN order. Two running values link the runs: vcn grows by each length, and lcn moves by each
 * signed offset.
 */
#include "DataRuns.h"

#include "MftRecord.h"

namespace sorvane::mft {

Status decode_runs(ByteView pairs, std::uint64_t lowest_vcn, const NtfsGeometry& geometry, std::uint64_t record,
                   std::vector<Run>& out)
{
    std::uint64_t vcn = lowest_vcn;
    std::int64_t lcn = 0;
    std::size_t pos = 0;
    for (;;) {
        if (!pairs.has(pos, 1))
            return record_error(record, "the runs have no end");
        const std::uint8_t head = pairs.u8(pos);
        if (head == 0)
            return {};
        // For the bytes 21 10 00 01 11 08 F0 00, the first head gives one length byte and two
        // offset bytes: 16 clusters at LCN 256. The second gives 8 clusters at offset -16, so VCN
        // 16 lies at LCN 240. The last 00 ends the runs.
        const std::size_t length_bytes = head & 0x0F;
        const std::size_t offset_bytes = head >> 4;
        if (length_bytes == 0 || length_bytes > 8 || offset_bytes > 8 || !pairs.has(pos + 1, length_bytes + offset_bytes))
            return record_error(record, "a run's header is damaged");
        std::uint64_t length = 0;
        for (std::size_t i = length_bytes; i-- > 0;)
            length = (length << 8) | pairs.u8(pos + 1 + i);
        std::uint64_t delta = 0;
        for (std::size_t i = offset_bytes; i-- > 0;)
            delta = (delta << 8) | pairs.u8(pos + 1 + length_bytes + i);
        // The offset is signed and as wide as it was written.
        if (offset_bytes > 0 && offset_bytes < 8 && (delta >> (offset_bytes * 8 - 1)) & 1)
            delta |= ~std::uint64_t{0} << (offset_bytes * 8);
        pos += 1 + length_bytes + offset_bytes;

        if (length == 0 || length > geometry.total_clusters || vcn > UINT64_MAX - length)
            return record_error(record, "a run's length is impossible");
        Run run;
        run.vcn = vcn;
        run.length = length;
        // A hole leaves lcn alone, so the next offset counts from the last run that has a place.
        if (offset_bytes == 0) {
            run.sparse = true;
        } else {
            const auto step = static_cast<std::int64_t>(delta);
            // Only a positive step can overflow, as lcn is not negative here.
            if ((step > 0 && lcn > INT64_MAX - step) || lcn + step < 0)
                return record_error(record, "a run lies before the start of the volume");
            lcn += step;
            run.lcn = static_cast<std::uint64_t>(lcn);
            // Subtracting from the total avoids a sum that could wrap.
            if (run.lcn >= geometry.total_clusters || length > geometry.total_clusters - run.lcn)
                return record_error(record, "a run lies past the end of the volume");
        }
        out.push_back(run);
        vcn += length;
    }
}

}  // namespace sorvane::mft
