/*
 * Builds NTFS records and whole volumes in memory and checks what the mft code reads from them.
 * Record tests pass the builder's bytes, intact or damaged, through parse(), which applies the
 * fixups, then reads the header, then the attributes. Run and name tests call the decoders
 * directly on byte arrays. Volume tests put records into an NtfsTestVolume, serve its bytes
 * through MemoryVolume, read them with MftReader and mostly look at the result through collect().
 * A volume must be finished, damage included, before MemoryVolume is made, because that takes its
 * own copy of the bytes.
 */
#include "DataRuns.h"
#include "MftReader.h"
#include "MftRecord.h"
#include "NtfsRecordBuilder.h"
#include "Utf16Name.h"
#include "VolumeListingPaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace sorvane {
namespace {

using mft::ByteView;
using testing::NtfsRecordBuilder;
using testing::NtfsTestVolume;
using testing::encode_runs;
using testing::put_le;

// A file reference: record number 5 in the low 48 bits, sequence number 5 in the top 16. Names
// carry such a reference to their parent folder.
constexpr std::uint64_t kRoot = 5 | (5ull << 48);
constexpr std::int64_t kTime = 133000000000000000;  // 2022-06-14, in 100 ns steps since 1601

// Serves reads from a byte vector of its own. A read that does not fit as a whole is an error and
// leaves the buffer untouched; there are no short reads. Failed reads are counted too.
class MemoryVolume final : public mft::VolumeSource {
public:
    explicit MemoryVolume(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Status read(std::uint64_t offset, void* buffer, std::size_t size) override
    {
        ++reads;
        // The offset is compared first so that the subtraction cannot wrap: with 1000 bytes and
        // offset 1200, 1000 - 1200 would come out huge and let the read through. A read that ends
        // exactly at the end is allowed.
        if (offset > bytes_.size() || size > bytes_.size() - offset) {
            SysError e;
            e.path = "memory";
            e.message = "read past the end";
            return e;
        }
        std::memcpy(buffer, bytes_.data() + offset, size);
        return {};
    }
    int reads = 0;

private:
    std::vector<std::uint8_t> bytes_;
};

// A plain file: standard information, a name in the root, 5000 bytes of
// data in two clusters at cluster 100.
NtfsRecordBuilder plain_file()
{
    NtfsRecordBuilder b;
    // 8192 bytes in two clusters means 4096 a cluster, and 5000 bytes of data need both.
    // Allocated, data and initialized size are given in that order; the damage table below upsets
    // their relation.
    b.standard_information(kTime, 0x20)
        .file_name(kRoot, u"plain.bin")
        .non_resident(0x80, 0, 8192, 5000, 5000, encode_runs({{2, 100}}));
    return b;
}

// An attribute added to plain_file() ahead of one of these shifts the indexes, and the damages
// would then hit the wrong attribute.
constexpr std::size_t kSi = 0, kName = 1, kData = 2;  // attribute order of plain_file()

// The facts point into the record's bytes, kept beside them.
struct Parsed {
    // Moving a Parsed keeps the vector's buffer, so the facts stay valid. In a copy they would
    // still point into the original's bytes.
    std::vector<std::uint8_t> bytes;
    Status status;
    mft::RecordFacts facts;
};

// The record is taken by value because the fixups write into it. A caller can therefore damage its
// own bytes and parse them again, as the 4096-byte test does. At the first step that fails, the
// status holds its error and the facts are not filled further.
Parsed parse(std::vector<std::uint8_t> record)
{
    Parsed out;
    out.bytes = std::move(record);
    std::vector<std::uint8_t>& bytes = out.bytes;
    // This has to come first: until it has run, the last two bytes of each 512-byte stride hold
    // the sequence number, not the record's own data. 42 is the record number that error texts
    // must name.
    out.status = mft::apply_fixups(bytes.data(), bytes.size(), 42);
    if (!out.status)
        return out;
    const ByteView view(bytes.data(), bytes.size());
    auto header = mft::read_header(view, 42);
    if (!header) {
        out.status = header.error();
        return out;
    }
    out.status = mft::parse_attributes(view, *header, 42, out.facts);
    return out;
}

TEST(MftRecord, PlainFileSizesComeFromItsData)
{
    const Parsed p = parse(plain_file().bytes());
    ASSERT_TRUE(p.status) << p.status.error().text();
    EXPECT_EQ(p.facts.size, 5000u);  // the name's own copy says 999999: stale, never believed
    // The room is the two whole clusters, 2 x 4096, not the 5000 bytes in use.
    EXPECT_EQ(p.facts.main_on_disk, 8192u);
    EXPECT_EQ(p.facts.modified, kTime);
    ASSERT_EQ(p.facts.names.size(), 1u);
}

// Each case damages the plain file's record in one place; each must make the
// record an error that names the record and says what is wrong.
struct Damage {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&, const NtfsRecordBuilder&)> apply;
    const char* reason;
};

class DamagedRecord : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedRecord, IsAnErrorNeverASize)
{
    // The builder stays at hand after its bytes are copied, since the damages ask it where an
    // attribute begins.
    const NtfsRecordBuilder b = plain_file();
    std::vector<std::uint8_t> bytes = b.bytes();
    GetParam().apply(bytes, b);
    const Parsed p = parse(bytes);
    // Stops here on success, as there would be no error to look into below.
    ASSERT_FALSE(p.status) << "read as a file of " << p.facts.size << " bytes";
    EXPECT_NE(p.status.error().message.find(GetParam().reason), std::string::npos) << p.status.error().text();
    EXPECT_NE(p.status.error().text().find("record 42"), std::string::npos) << p.status.error().text();
}

void set(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value, std::size_t width)
{
    put_le(bytes, offset, value, width);
}

// A bare offset counts from the start of the record; one added to attribute_offset() counts from
// that attribute's header. Bytes 510 and 1023 lie in the closing pairs of the two strides of a
// 1024-byte record. Such a record needs an update sequence of 3, the number itself and one entry a
// stride, so 2 is too short. Of the sizes, 9000 bytes of data exceed the 8192 allocated, while
// 6000 initialized bytes fit the allocation but exceed the 5000 of data. The last column has to be
// a part of the error's message.
const Damage kDamages[] = {
    {"TornFirstStride", [](auto& r, auto&) { r[510] ^= 0xFF; }, "torn"},
    {"TornSecondStride", [](auto& r, auto&) { r[1023] ^= 0x01; }, "torn"},
    {"SequenceTooShort", [](auto& r, auto&) { set(r, 0x06, 2, 2); }, "update sequence"},
    {"SequenceOutsideHeader", [](auto& r, auto&) { set(r, 0x04, 0x3F0, 2); }, "update sequence"},
    {"MarkedBad", [](auto& r, auto&) { std::memcpy(r.data(), "BAAD", 4); }, "bad"},
    {"NoSignature", [](auto& r, auto&) { std::memcpy(r.data(), "JUNK", 4); }, "signature"},
    {"BytesInUsePastRecord", [](auto& r, auto&) { set(r, 0x18, 4096, 4); }, "lengths"},
    {"FirstAttributeOutside", [](auto& r, auto&) { set(r, 0x14, 0x3F8, 2); }, "first attribute"},
    {"AttributeLengthZero", [](auto& r, auto& b) { set(r, b.attribute_offset(kData) + 4, 0, 4); }, "length zero"},
    {"AttributeRunsPastRecord", [](auto& r, auto& b) { set(r, b.attribute_offset(kData) + 4, 0x2000, 4); },
     "past the end"},
    {"NoEndMarker",
     [](auto& r, auto&) {
         // Two of the field's four bytes are enough, as a length within a 1024-byte record fits in
         // them.
         const std::size_t in_use = r[0x18] | (r[0x19] << 8);
         set(r, 0x18, in_use - 8, 4);  // the end marker now lies outside the used part
     },
     "past the end"},
    {"NameLongerThanValue", [](auto& r, auto& b) { r[b.attribute_offset(kName) + 0x18 + 0x40] = 200; },
     "file name"},
    {"ValuePastAttribute", [](auto& r, auto& b) { set(r, b.attribute_offset(kSi) + 0x10, 0x400, 4); },
     "value runs past"},
    {"AttributeNamePastAttribute",
     [](auto& r, auto& b) {
         // The name's length counts UTF-16 units, so 100 asks for 200 bytes, more than this short
         // attribute has.
         r[b.attribute_offset(kData) + 0x09] = 100;
     },
     "name runs past"},
    {"DataLargerThanAllocated", [](auto& r, auto& b) { set(r, b.attribute_offset(kData) + 0x30, 9000, 8); },
     "contradict"},
    {"InitializedLargerThanData", [](auto& r, auto& b) { set(r, b.attribute_offset(kData) + 0x38, 6000, 8); },
     "contradict"},
    {"SparseWithoutCompressedSize", [](auto& r, auto& b) { set(r, b.attribute_offset(kData) + 0x0C, 0x8000, 2); },
     "compressed size"},
    {"StandardInformationNonResident", [](auto& r, auto& b) { r[b.attribute_offset(kSi) + 0x08] = 1; },
     "standard information"},
};

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores only.
INSTANTIATE_TEST_SUITE_P(Table, DamagedRecord, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MftRecord, FixupsRestoreTheBytesUnderEachStrideEnd)
{
    // A name long enough to cross the first stride's end: its two bytes there
    // lie in the update sequence array on disk.
    const std::u16string long_name(230, u'x');
    // The 230 units take 460 bytes. With the record's header and the standard information ahead of
    // it, the name lies across bytes 510 and 511.
    NtfsRecordBuilder b;
    b.standard_information(kTime, 0x20).file_name(kRoot, long_name).resident(0x80, {1, 2, 3});
    const Parsed p = parse(b.bytes());
    ASSERT_TRUE(p.status) << p.status.error().text();
    ASSERT_EQ(p.facts.names.size(), 1u);
    std::string name;
    ASSERT_TRUE(mft::append_name_utf8(name, p.facts.names[0].utf16));
    // With nothing but x in the name, a pair that was not put back shows up as a wrong character.
    EXPECT_EQ(name, std::string(230, 'x'));
}

TEST(MftRecord, RecordSizesOtherThan1KiBHaveAFixupEvery512Bytes)
{
    NtfsRecordBuilder b(4096);
    b.standard_information(kTime, 0x20).file_name(kRoot, u"big record").resident(0x80, {1, 2, 3});
    std::vector<std::uint8_t> bytes = b.bytes();
    EXPECT_TRUE(parse(bytes).status);
    // A 4096-byte record has eight strides, and byte 3583 closes the seventh. That is far beyond
    // the few attributes in use, so strides they never reach must be checked as well.
    bytes[7 * 512 - 1] ^= 0x10;  // the last stride torn
    EXPECT_FALSE(parse(bytes).status);
}

struct RunsCase {
    const char* name;
    // The run list as it lies on disk, ended by a zero byte. The expected runs are compared only
    // where ok is true.
    std::vector<std::uint8_t> pairs;
    bool ok;
    std::vector<mft::Run> runs;
};

TEST(MftRuns, DecodeAndCheckAgainstTheVolume)
{
    // The cluster count is the limit the range cases are held against: on this volume a run has to
    // lie within clusters 0 to 999.
    mft::NtfsGeometry g;
    g.bytes_per_cluster = 4096;
    g.total_clusters = 1000;
    // Each run's start is stored as a signed step from the run before it: 90 after 100 is a step
    // of -10. A hole takes up file clusters but leaves that base alone, so the run after the hole
    // is at 10 + 5 = 15, while its vcn is 2 + 3 = 5.
    const RunsCase cases[] = {
        {"two runs, the second before the first", {0x21, 0x04, 0x64, 0x00, 0x11, 0x02, 0xF6, 0x00}, true,
         {{0, 4, 100, false}, {4, 2, 90, false}}},
        {"a hole", {0x11, 0x02, 0x0A, 0x01, 0x03, 0x11, 0x01, 0x05, 0x00}, true,
         {{0, 2, 10, false}, {2, 3, 0, true}, {5, 1, 15, false}}},
        {"past the end of the volume", {0x21, 0x10, 0xE0, 0x03, 0x00}, false, {}},
        {"before the start of the volume", {0x11, 0x01, 0x05, 0x11, 0x01, 0xF0, 0x00}, false, {}},
        {"length zero", {0x11, 0x00, 0x05, 0x00}, false, {}},
        {"length wider than 8 bytes", {0x19, 0x00}, false, {}},
        {"cut off", {0x21, 0x04}, false, {}},
        {"no end", {0x11, 0x01, 0x05}, false, {}},
    };
    for (const RunsCase& c : cases) {
        std::vector<mft::Run> out;
        const Status s = mft::decode_runs(ByteView(c.pairs.data(), c.pairs.size()), 0, g, 7, out);
        EXPECT_EQ(s.ok(), c.ok) << c.name;
        // Where decoding failed against expectation, the check above has reported it already and
        // there are no runs worth comparing.
        if (!c.ok || !s)
            continue;
        ASSERT_EQ(out.size(), c.runs.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].vcn, c.runs[i].vcn) << c.name;
            EXPECT_EQ(out[i].length, c.runs[i].length) << c.name;
            EXPECT_EQ(out[i].sparse, c.runs[i].sparse) << c.name;
            // A hole has no place on the volume, so its lcn is not compared.
            if (!c.runs[i].sparse) {
                EXPECT_EQ(out[i].lcn, c.runs[i].lcn) << c.name;
            }
        }
    }
}

TEST(MftNames, UnpairedSurrogatesKeepTheirGeneralisedFormAndSeparatorsHaveNoPath)
{
    const std::uint8_t lone[] = {'a', 0, 0x00, 0xD8, 'b', 0};  // a, U+D800 alone, b
    std::string out;
    ASSERT_TRUE(mft::append_name_utf8(out, ByteView(lone, sizeof lone)));
    // The literal is split because b is a hex digit too: in one piece, \x80b would be read as a
    // single escape.
    EXPECT_EQ(out, "a\xED\xA0\x80" "b");
    const std::uint8_t pair[] = {0x3D, 0xD8, 0x00, 0xDE};  // U+1F600
    // The two halves of a pair must be joined into one four-byte character. Encoded one by one
    // they would give six bytes.
    out.clear();
    ASSERT_TRUE(mft::append_name_utf8(out, ByteView(pair, sizeof pair)));
    EXPECT_EQ(out, "\xF0\x9F\x98\x80");
    // Inside a path a backslash would split the name in two, so such a name is refused rather than
    // altered.
    const std::uint8_t slash[] = {'a', 0, '\\', 0, 'b', 0};
    out.clear();
    EXPECT_FALSE(mft::append_name_utf8(out, ByteView(slash, sizeof slash)));
}

// --- whole volumes ----------------------------------------------------------------

struct Listed {
    // Sorted by path, so the expected lists must be in byte order: "C:\\Folder" comes before
    // "C:\\junction" because capitals sort first. Entries with the same path would replace one
    // another here, while all keeps them apart.
    std::map<std::string, VolumeEntry> by_path;
    std::vector<VolumeEntry> all;
};

// Entries for which no path can be built go into all but not into by_path, so the two sizes
// together tell whether something was listed without a path.
Listed collect(const VolumeListing& listing)
{
    Listed out;
    const VolumeListingPaths paths(listing, "C:\\");
    for (std::size_t i = 0; i < listing.size(); ++i) {
        out.all.push_back(listing.entry(i));
        if (auto p = paths.path(i))
            out.by_path[*p] = listing.entry(i);
    }
    return out;
}

// The sequence number goes above the 48 bits of the record number: ref(16) is 0x0001000000000010.
std::uint64_t ref(std::uint64_t record, std::uint16_t sequence = 1)
{
    return record | (std::uint64_t{sequence} << 48);
}

TEST(MftReader, ListsEachNameOfEachFileInUse)
{
    NtfsTestVolume v;
    v.put_record(16, plain_file().bytes());
    NtfsRecordBuilder folder;
    folder.directory(true).standard_information(kTime, 0).file_name(kRoot, u"Folder");
    v.put_record(17, folder.bytes());
    NtfsRecordBuilder linked;  // two hard links and a DOS alias
    // The number after a name is its NTFS name space. 2 marks a DOS short name, which only stands
    // in for the long name beside it and gets no entry; the names with 1 and 0 get one each, so
    // this record yields two.
    linked.standard_information(kTime, 0x20)
        .file_name(ref(17), u"long name.txt", 1)
        .file_name(ref(17), u"LONGNA~1.TXT", 2)
        .file_name(kRoot, u"second link.txt", 0)
        .resident(0x80, std::vector<std::uint8_t>(300, 7))
        .resident(0x80, std::vector<std::uint8_t>(10, 1), u"stream");
    v.put_record(18, linked.bytes());
    NtfsRecordBuilder sparse;
    // The main data is 1 MiB long but has a single cluster behind it, which the flag 0x8000 and
    // the compressed size of 4096 say. The stream "extra" adds two ordinary clusters.
    sparse.standard_information(kTime, 0x220)
        .file_name(ref(17), u"sparse.bin")
        .non_resident(0x80, 0, 1 << 20, 1 << 20, 1 << 20, encode_runs({{1, 120}}), {}, 0x8000, 4096)
        .non_resident(0x80, 0, 8192, 6000, 6000, encode_runs({{2, 130}}), u"extra");
    v.put_record(19, sparse.bytes());
    NtfsRecordBuilder link;
    // The record is marked as a directory as well; the attribute bit 0x400 and the reparse point
    // in 0xC0 must win and make it a link.
    link.directory(true).standard_information(kTime, 0x400).file_name(kRoot, u"junction").resident(0xC0, {3, 0, 0, 0xA0, 0, 0, 0, 0});
    v.put_record(20, link.bytes());
    NtfsRecordBuilder inside_link;  // nothing below a link is listed
    inside_link.standard_information(kTime, 0x20).file_name(ref(20), u"behind.txt").resident(0x80, {1});
    v.put_record(21, inside_link.bytes());
    // It still carries a full name and data, so only the cleared in-use flag can keep it out.
    NtfsRecordBuilder deleted = plain_file();
    deleted.in_use(false);
    v.put_record(22, deleted.bytes());
    NtfsRecordBuilder in_extend;
    // The parent is record 11, NTFS's own $Extend folder. What lies there belongs to the file
    // system and must not be listed, not even without a path.
    in_extend.standard_information(kTime, 0).file_name(ref(11), u"$ObjId");
    v.put_record(23, in_extend.bytes());

    MemoryVolume source(v.bytes());
    mft::MftReader reader(source);
    auto listing = reader.read();
    ASSERT_TRUE(listing) << listing.error().text();
    // The text after << is evaluated only when the check fails, so front() is not called while the
    // count is 0.
    EXPECT_EQ(reader.damaged_count(), 0u) << reader.damaged().front().text();
    const Listed l = collect(*listing);

    std::vector<std::string> paths;
    for (const auto& [p, e] : l.by_path)
        paths.push_back(p);
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Folder", "C:\\Folder\\long name.txt", "C:\\Folder\\sparse.bin",
                                               "C:\\junction", "C:\\plain.bin", "C:\\second link.txt"}));
    const VolumeEntry& plain = l.by_path.at("C:\\plain.bin");
    EXPECT_EQ(plain.id, 16u);  // its place in the table: no number inside the record says so
    EXPECT_EQ(plain.type, EntryType::File);
    EXPECT_EQ(plain.size, 5000u);
    EXPECT_EQ(plain.allocated, 8192u);
    EXPECT_EQ(plain.mtime, VolumeListing::to_file_time(kTime));
    EXPECT_EQ(plain.identity.volume, NtfsTestVolume::kSerial);
    // The identity joins the record number with its sequence number, so it differs from the bare
    // id of 16.
    EXPECT_EQ(plain.identity.id_low, ref(16));

    const VolumeEntry& a = l.by_path.at("C:\\Folder\\long name.txt");
    const VolumeEntry& b = l.by_path.at("C:\\second link.txt");
    EXPECT_EQ(a.id, 18u);
    EXPECT_EQ(b.id, 18u);
    EXPECT_EQ(a.identity, b.identity);
    EXPECT_EQ(a.size, 300u);       // resident data
    EXPECT_EQ(a.allocated, 0u);    // lies in the record: no cluster of its own

    const VolumeEntry& s = l.by_path.at("C:\\Folder\\sparse.bin");
    EXPECT_EQ(s.size, 1u << 20);
    EXPECT_EQ(s.allocated, 4096u + 8192u);  // the clusters it holds, and its named stream's

    EXPECT_EQ(l.by_path.at("C:\\junction").type, EntryType::Link);
    EXPECT_EQ(l.by_path.at("C:\\Folder").type, EntryType::Directory);
    // The folder's standard information was built with attributes 0, so the directory bit has to
    // be supplied from elsewhere.
    EXPECT_EQ(l.by_path.at("C:\\Folder").attributes & 0x10, 0x10u);
    EXPECT_EQ(l.all.size(), 7u);  // behind.txt is listed (its folder is a link) but has no path
}

TEST(MftReader, ANameOfDotOrDotDotIsLeftOutWithEverythingBelowIt)
{
    // Built into a path, "C:\Folder\..\Documents\x" names C:\Documents\x
    // wherever the system parses it: a removal from the size tree would
    // reach a file the walk never listed there.
    NtfsTestVolume v;
    NtfsRecordBuilder folder;
    folder.directory(true).standard_information(kTime, 0).file_name(kRoot, u"Folder");
    v.put_record(16, folder.bytes());
    // Each pair is a parent and a name. "..." is the counterexample: a check that merely looked
    // for leading dots would drop it too.
    const std::pair<std::uint64_t, std::u16string> made_up[] = {{ref(16), u".."}, {kRoot, u"."}, {ref(16), u"..."}};
    std::uint64_t number = 17;
    // Each pass uses two records, a folder and a file inside it: 17 and 18, then 19 and 20, then
    // 21 and 22.
    for (const auto& [parent, name] : made_up) {
        NtfsRecordBuilder dir;
        dir.directory(true).standard_information(kTime, 0).file_name(parent, name);
        v.put_record(number, dir.bytes());
        NtfsRecordBuilder file;
        file.standard_information(kTime, 0x20).file_name(ref(number), u"report.docx").resident(0x80, {1, 2, 3});
        v.put_record(number + 1, file.bytes());
        number += 2;
    }

    MemoryVolume source(v.bytes());
    mft::MftReader reader(source);
    auto listing = reader.read();
    ASSERT_TRUE(listing) << listing.error().text();
    std::vector<std::string> paths;
    for (const auto& [p, e] : collect(*listing).by_path)
        paths.push_back(p);
    // "..." is a name like any other: NTFS holds such names and the walk lists them.
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Folder", "C:\\Folder\\...", "C:\\Folder\\...\\report.docx"}));
    // The listing itself is searched too, since collect() shows nothing of an entry that merely
    // has no path.
    for (std::size_t i = 0; i < listing->size(); ++i)
        EXPECT_TRUE(listing->name(i) != "." && listing->name(i) != "..") << i;
}

TEST(MftReader, ADamagedRecordIsLeftOutAndNamed)
{
    NtfsTestVolume v;
    v.put_record(16, plain_file().bytes());
    std::vector<std::uint8_t> torn = plain_file().bytes();
    // Byte 1022 opens the closing pair of the second stride, so the pair no longer matches the
    // sequence number.
    torn[1022] ^= 0x55;
    v.put_record(17, torn);
    NtfsRecordBuilder other;
    other.standard_information(kTime, 0x20).file_name(kRoot, u"other.txt").resident(0x80, {1, 2});
    v.put_record(18, other.bytes());

    MemoryVolume source(v.bytes());
    mft::MftReader reader(source);
    auto listing = reader.read();
    ASSERT_TRUE(listing) << listing.error().text();
    ASSERT_EQ(reader.damaged_count(), 1u);
    EXPECT_NE(reader.damaged().front().text().find("record 17"), std::string::npos);
    EXPECT_NE(reader.damaged().front().text().find("torn"), std::string::npos);
    const Listed l = collect(*listing);
    // The records on both sides of the torn one are still read: damage costs only the record it is
    // in.
    EXPECT_EQ(l.by_path.size(), 2u);
    EXPECT_TRUE(l.by_path.count("C:\\other.txt"));
}

// One entry of an attribute list: the attribute with this type and id lies in the record that
// reference names. The bytes left at zero mean no name and a start at the file's first cluster.
// The fields end at 0x1A and are padded to 0x20, so entries can be laid end to end on 8-byte
// steps.
std::vector<std::uint8_t> list_entry(std::uint32_t type, std::uint64_t reference, std::uint16_t id)
{
    std::vector<std::uint8_t> e(0x20, 0);
    put_le(e, 0x00, type, 4);
    put_le(e, 0x04, 0x20, 2);
    put_le(e, 0x07, 0x1A, 1);
    put_le(e, 0x10, reference, 8);
    put_le(e, 0x18, id, 2);
    return e;
}

TEST(MftReader, AttributesInExtensionRecordsAreFoundThroughTheList)
{
    NtfsTestVolume v;
    // Base 16 holds its standard information (id 0) and the list (id 1);
    // extension 30 holds the name (id 0) and the data (id 1).
    std::vector<std::uint8_t> list;
    for (auto e : {list_entry(0x10, ref(16), 0), list_entry(0x20, ref(16), 1), list_entry(0x30, ref(30), 0),
                   list_entry(0x80, ref(30), 1)})
        list.insert(list.end(), e.begin(), e.end());
    NtfsRecordBuilder base;
    // The order of the calls gives the ids, so the list must be added second to get the id 1 that
    // its own entry states.
    base.standard_information(kTime, 0x20).resident(0x20, list);
    v.put_record(16, base.bytes());
    NtfsRecordBuilder ext;
    // The extension has to point back to the record whose list leads to it; the next test breaks
    // just this link.
    ext.base(ref(16))
        .file_name(kRoot, u"spread.bin")
        .non_resident(0x80, 0, 16384, 12000, 12000, encode_runs({{4, 140}}))
        .file_name(kRoot, u"not listed.bin");  // id 2: the list does not name it
    v.put_record(30, ext.bytes());

    MemoryVolume source(v.bytes());
    mft::MftReader reader(source);
    auto listing = reader.read();
    ASSERT_TRUE(listing) << listing.error().text();
    ASSERT_EQ(reader.damaged_count(), 0u) << reader.damaged().front().text();
    const Listed l = collect(*listing);
    // One path only: the unlisted name is passed over, and record 30 does not count as a file of
    // its own.
    ASSERT_EQ(l.by_path.size(), 1u);
    const VolumeEntry& e = l.by_path.at("C:\\spread.bin");
    EXPECT_EQ(e.id, 16u);  // the file is its base record
    EXPECT_EQ(e.size, 12000u);
    // The room follows the four clusters allocated, 4 x 4096, although 12000 bytes would fit in
    // three.
    EXPECT_EQ(e.allocated, 16384u);
    EXPECT_EQ(reader.statistics().extension_records, 1u);
}

TEST(MftReader, AnExtensionRecordOfAnotherFileIsDamage)
{
    NtfsTestVolume v;
    std::vector<std::uint8_t> list;
    for (auto e : {list_entry(0x10, ref(16), 0), list_entry(0x30, ref(30), 0), list_entry(0x80, ref(30), 1)})
        list.insert(list.end(), e.begin(), e.end());
    NtfsRecordBuilder base;
    base.standard_information(kTime, 0x20).resident(0x20, list);
    v.put_record(16, base.bytes());
    NtfsRecordBuilder ext;
    // The list in record 16 leads here, but this record names 17 as its base. Taking its name and
    // data would give file 16 what belongs to another.
    ext.base(ref(17)).file_name(kRoot, u"stolen.bin").resident(0x80, {1, 2, 3});
    v.put_record(30, ext.bytes());

    MemoryVolume source(v.bytes());
    mft::MftReader reader(source);
    auto listing = reader.read();
    ASSERT_TRUE(listing) << listing.error().text();
    // Two list entries lead to record 30, yet the damage is counted once.
    ASSERT_EQ(reader.damaged_count(), 1u);
    EXPECT_NE(reader.damaged().front().text().find("another file"), std::string::npos);
    EXPECT_EQ(listing->size(), 0u);
}

TEST(MftReader, AVolumeThatIsNoNtfsFailsAsAWhole)
{
    NtfsTestVolume v;
    // The eight characters from byte 3 of the boot sector name the file system. Exactly eight are
    // copied, without the closing zero, so the field after them stays intact.
    std::memcpy(v.bytes().data() + 3, "FAT32   ", 8);
    MemoryVolume source(v.bytes());
    auto listing = mft::MftReader(source).read();
    ASSERT_FALSE(listing);
    EXPECT_NE(listing.error().text().find("not an NTFS volume"), std::string::npos);
}

TEST(MftReader, ATableWhoseRecordZeroIsTornFailsAsAWhole)
{
    NtfsTestVolume v;
    // Record 0 describes the table itself, including where its records lie. Torn, it leaves no way
    // to find the rest, so the whole read fails, whereas a torn record 17 was merely left out.
    v.bytes()[v.record_offset(0) + 510] ^= 1;
    MemoryVolume source(v.bytes());
    auto listing = mft::MftReader(source).read();
    ASSERT_FALSE(listing);
    EXPECT_NE(listing.error().text().find("record 0"), std::string::npos);
}

}  // namespace
}  // namespace sorvane
