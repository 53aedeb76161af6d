// libFuzzer target: one file record, as hostile as it comes, read on its
// own and as record 16 of a small volume in memory. Nothing it holds may
// make the reader crash, read out of bounds or loop.
#include "DataRuns.h"
#include "MftReader.h"
#include "MftRecord.h"
#include "NtfsRecordBuilder.h"

#include <cstring>
#include <vector>

namespace {

class MemoryVolume final : public sorvane::mft::VolumeSource {
public:
    explicit MemoryVolume(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    sorvane::Status read(std::uint64_t offset, void* buffer, std::size_t size) override
    {
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            return sorvane::SysError{"memory", 5, "past the end"};
        std::memcpy(buffer, bytes_.data() + offset, size);
        return {};
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace sorvane;
    std::vector<std::uint8_t> record(1024, 0);
    std::memcpy(record.data(), data, size < record.size() ? size : record.size());

    std::vector<std::uint8_t> alone = record;
    if (mft::apply_fixups(alone.data(), alone.size(), 16)) {
        const mft::ByteView view(alone.data(), alone.size());
        if (auto header = mft::read_header(view, 16)) {
            mft::RecordFacts facts;
            facts.collect_main_runs = true;
            if (mft::parse_attributes(view, *header, 16, facts)) {
                mft::NtfsGeometry g;
                g.bytes_per_cluster = 4096;
                g.total_clusters = 1 << 20;
                for (const mft::RunsFact& piece : facts.main_runs) {
                    std::vector<mft::Run> runs;
                    (void)mft::decode_runs(piece.runs, piece.lowest_vcn, g, 16, runs);
                }
                std::vector<mft::AttributeListEntry> list;
                if (facts.has_attribute_list && facts.attribute_list_resident)
                    (void)mft::parse_attribute_list(facts.attribute_list, 16, list);
            }
        }
    }

    // The same bytes as records 16 and 17 of a volume (17: an extension a
    // list in 16 may name), and once more as the table's own record 0.
    testing::NtfsTestVolume volume(32, 64);
    volume.put_record(16, record);
    volume.put_record(17, record);
    {
        MemoryVolume source(volume.bytes());
        mft::MftReader reader(source);
        (void)reader.read();
    }
    volume.put_record(0, record);
    MemoryVolume source(volume.bytes());
    mft::MftReader reader(source);
    (void)reader.read();
    return 0;
}
