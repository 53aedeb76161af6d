/*
 * Builds a listing of a volume's files straight from its master file table. read() keeps a fixed
 * order: the boot sector gives the geometry, the table's own record gives the runs and the record
 * count, and then the table is scanned chunk by chunk, each base record in use being parsed and
 * listed. Table reads go through table_runs_, which must be filled first. A damaged file record is
 * noted and the scan goes on, while a chunk that cannot be read, or a cancellation, ends it.
 * Member buffers are reused between records, so views into them are short-lived.
 */
#include "MftReader.h"

#include "NtfsFormat.h"
#include "Utf16Name.h"

#include <algorithm>
#include <utility>

namespace sorvane::mft {

using namespace ntfs;

namespace {

SysError volume_error(const char* reason)
{
    SysError e;
    e.path = "$MFT";
    e.message = reason;
    return e;
}

// Either the reparse fact or the attribute flag is enough, and both are tested before the
// directory bit, so a junction is a Link even though its header says directory.
EntryType kind_of(const RecordHeader& header, const RecordFacts& facts)
{
    // A link, a junction, a folder mounted from another volume or any other
    // reparse point is a leaf: never entered, never followed.
    if (facts.reparse_point || (facts.attributes & kFileAttributeReparsePoint))
        return EntryType::Link;
    return header.directory ? EntryType::Directory : EntryType::File;
}

}  // namespace

MftReader::MftReader(VolumeSource& source) : source_(source) {}

Status MftReader::read_boot_sector()
{
    std::uint8_t boot[512];
    if (Status s = source_.read(0, boot, sizeof boot); !s)
        return s;
    std::string why;
    auto geometry = NtfsGeometry::parse(ByteView(boot, sizeof boot), &why);
    if (!geometry) {
        SysError e = volume_error("");
        e.path = "boot sector";
        e.message = why;
        return e;
    }
    // Later steps divide by the cluster and record sizes kept here, so this must succeed before
    // anything else runs.
    geometry_ = *geometry;
    return {};
}

// `position` counts from the start of the table, not of the volume. With 4096-byte clusters and
// runs of 4 clusters at LCN 100 and 2 at LCN 50, reading 8192 bytes at 12288 takes 4096 bytes from
// volume offset 421888 (the end of the first run), then 4096 from 204800.
Status MftReader::read_table_bytes(std::uint64_t position, std::uint8_t* buffer, std::size_t size)
{
    const std::uint64_t cluster = geometry_.bytes_per_cluster;
    while (size > 0) {
        const std::uint64_t vcn = position / cluster;
        // Finds the first run that starts after vcn, so the one before it is the only run that can
        // hold it. This needs table_runs_ sorted by vcn, as add_table_pieces() leaves it.
        auto it = std::upper_bound(table_runs_.begin(), table_runs_.end(), vcn,
                                   [](std::uint64_t v, const Run& r) { return v < r.vcn; });
        if (it == table_runs_.begin())
            return volume_error("a part of the master file table lies in none of its pieces");
        const Run& run = *(it - 1);
        // While the table is still being located, its known runs may end before vcn;
        // locate_table() relies on this error to put an extension record off to a later round.
        if (vcn - run.vcn >= run.length)
            return volume_error("a part of the master file table lies in none of its pieces");
        if (run.sparse)
            return volume_error("the master file table has a hole");
        const std::uint64_t into_run = position - run.vcn * cluster;
        const std::uint64_t left_in_run = run.length * cluster - into_run;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, left_in_run));
        if (Status s = source_.read(run.lcn * cluster + into_run, buffer, n); !s)
            return s;
        position += n;
        buffer += n;
        size -= n;
    }
    return {};
}

Status MftReader::read_record(std::uint64_t number, std::vector<std::uint8_t>& buffer)
{
    const std::size_t size = geometry_.bytes_per_record;
    buffer.resize(size);
    // Tested before the multiplication below, which therefore stays within the table's size and
    // cannot overflow.
    if (number >= record_count_)
        return record_error(number, "the record lies beyond the end of the table");
    if (Status s = read_table_bytes(number * size, buffer.data(), size); !s)
        return s;
    // Callers get the record with its fixups applied and can go straight on to read_header().
    return apply_fixups(buffer.data(), size, number);
}

// The pieces of the table's own data found so far, in order, as runs. A
// piece that does not start where the one before ended stops the list there.
Status MftReader::add_table_pieces(RecordFacts& facts)
{
    std::sort(facts.main_runs.begin(), facts.main_runs.end(),
              [](const RunsFact& a, const RunsFact& b) { return a.lowest_vcn < b.lowest_vcn; });
    // The runs are rebuilt on each call because a new piece may close a gap. With a piece of 50
    // clusters at VCN 0 and another at VCN 80, only the first is used; once a piece of 30 clusters
    // at VCN 50 turns up, the next call takes all three.
    table_runs_.clear();
    std::uint64_t next_vcn = 0;
    for (const RunsFact& piece : facts.main_runs) {
        if (piece.lowest_vcn != next_vcn)
            break;
        if (Status s = decode_runs(piece.runs, piece.lowest_vcn, geometry_, kMftRecord, table_runs_); !s)
            return s;
        next_vcn = table_runs_.empty() ? 0 : table_runs_.back().vcn + table_runs_.back().length;
    }
    return {};
}

// Fills table_runs_ and record_count_ from the table's own record. That record is read directly at
// the cluster the boot sector names, because read_record() needs the runs that are only found
// here.
Status MftReader::locate_table()
{
    const auto start = geometry_.cluster_offset(geometry_.mft_cluster);
    if (!start)
        return volume_error("the master file table starts outside the volume");
    std::vector<std::uint8_t> record0(geometry_.bytes_per_record);
    if (Status s = source_.read(*start, record0.data(), record0.size()); !s)
        return s;
    if (Status s = apply_fixups(record0.data(), record0.size(), kMftRecord); !s)
        return s;
    const ByteView view(record0.data(), record0.size());
    auto header = read_header(view, kMftRecord);
    if (!header)
        return header.error();
    if (!header->in_use || header->base_reference != 0)
        return record_error(kMftRecord, "the table's own record is not in use");
    RecordFacts facts;
    facts.collect_main_runs = true;
    if (Status s = parse_attributes(view, *header, kMftRecord, facts); !s)
        return s;
    if (!facts.has_main_data)
        return record_error(kMftRecord, "the table's own record has no first piece of its data");
    // Enough to reach record 0's extension records, which lie early in the table.
    record_count_ = facts.size / geometry_.bytes_per_record;
    if (Status s = add_table_pieces(facts); !s)
        return s;

    // A table in very many pieces keeps the later ones in extension records,
    // found through its attribute list; each may only be read once the
    // pieces before it say where it lies.
    std::vector<std::vector<std::uint8_t>> extension_buffers;
    if (facts.has_attribute_list) {
        auto list = attribute_list_bytes(facts, kMftRecord);
        if (!list)
            return list.error();
        std::vector<AttributeListEntry> entries;
        if (Status s = parse_attribute_list(*list, kMftRecord, entries); !s)
            return s;
        std::vector<AttributeListEntry> pending;
        // Pieces held in record 0 itself were taken by the parse above; named data streams and
        // other attribute types say nothing about where the table lies.
        for (const AttributeListEntry& e : entries) {
            if (e.type == kData && e.name_units == 0 && record_of(e.reference) != kMftRecord)
                pending.push_back(e);
        }
        // If the list names records 20 and 900 and the known runs reach only 20, the first round
        // takes 20, its runs extend the table, and the second round can read 900. A round that
        // takes nothing ends with an error, so the loop cannot run forever.
        while (!pending.empty()) {
            const std::size_t before = pending.size();
            for (auto it = pending.begin(); it != pending.end();) {
                std::vector<std::uint8_t> buffer;
                if (!read_record(record_of(it->reference), buffer)) {
                    ++it;  // not reachable yet, or damaged: tried again after the next round
                    continue;
                }
                const ByteView ext(buffer.data(), buffer.size());
                auto ext_header = read_header(ext, record_of(it->reference));
                if (!ext_header || !ext_header->in_use || record_of(ext_header->base_reference) != kMftRecord)
                    return record_error(record_of(it->reference), "an extension record of the table is damaged");
                const std::uint16_t id = it->id;
                // One extension record can hold several pieces, each with its own entry in
                // `pending`; matching the id keeps a piece from being added twice.
                const AttributeFilter only = [id](std::uint32_t type, std::uint16_t attr_id) {
                    return type == kData && attr_id == id;
                };
                if (Status s = parse_attributes(ext, *ext_header, record_of(it->reference), facts, &only); !s)
                    return s;
                extension_buffers.push_back(std::move(buffer));  // the runs found point into it
                it = pending.erase(it);
            }
            if (Status s = add_table_pieces(facts); !s)
                return s;
            if (pending.size() == before)
                return volume_error("a piece of the master file table cannot be found");
        }
    }

    // Bytes past the initialized size were never written, so no records are looked for there;
    // table_limit_ can lower the count further.
    std::uint64_t bytes = std::min(facts.main_initialized, facts.size);
    bytes = std::min(bytes, table_limit_);
    const std::uint64_t covered =
        table_runs_.empty() ? 0 : (table_runs_.back().vcn + table_runs_.back().length) * geometry_.bytes_per_cluster;
    // add_table_pieces() stops at a gap without an error, so a table with a missing piece is
    // caught here.
    if (bytes > covered)
        return volume_error("the master file table is longer than its pieces");
    // The division drops an incomplete record at the end.
    record_count_ = bytes / geometry_.bytes_per_record;
    if (record_count_ <= kFirstUserRecord)
        return volume_error("the master file table is too short");
    // Record numbers serve as ids in the listing, so the highest one, count - 1, must fit. The
    // check above rules out a count of 0, which would wrap here.
    if (record_count_ - 1 > VolumeListing::kMaxId)
        return volume_error("the master file table has more records than this listing can number");
    stats_.table_pieces = table_runs_.size();
    stats_.table_bytes = record_count_ * geometry_.bytes_per_record;
    return {};
}

// Returns a view, not a copy. A list stored in runs is read into list_buffer_, which the next such
// call overwrites, so the entries must be parsed out before then.
Result<ByteView> MftReader::attribute_list_bytes(const RecordFacts& facts, std::uint64_t number)
{
    if (facts.attribute_list_resident)
        return facts.attribute_list;
    const RunsFact& where = facts.attribute_list_runs;
    // The size comes from the disk, so it is capped before it decides how much memory the resize
    // below takes.
    if (where.lowest_vcn != 0 || where.data_size > kMaxAttributeList)
        return record_error(number, "the attribute list is damaged");
    scratch_runs_.clear();
    if (Status s = decode_runs(where.runs, 0, geometry_, number, scratch_runs_); !s)
        return s.error();
    list_buffer_.resize(static_cast<std::size_t>(where.data_size));
    std::size_t done = 0;
    const std::uint64_t cluster = geometry_.bytes_per_cluster;
    for (const Run& run : scratch_runs_) {
        if (done == list_buffer_.size())
            break;
        if (run.sparse)
            return record_error(number, "the attribute list has a hole");
        // The last cluster is seldom full: a list of 5000 bytes in two 4096-byte clusters is read
        // as 4096 bytes and then 904.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(list_buffer_.size() - done, run.length * cluster));
        if (Status s = source_.read(run.lcn * cluster, list_buffer_.data() + done, n); !s)
            return s.error();
        done += n;
    }
    if (done != list_buffer_.size())
        return record_error(number, "the attribute list is longer than its runs");
    return ByteView(list_buffer_.data(), list_buffer_.size());
}

// The attributes the base record's list places in other records are read
// from those records, each checked to be an extension of this very file.
Status MftReader::resolve_attribute_list(std::uint64_t number, const RecordHeader& header, RecordFacts& facts)
{
    auto list = attribute_list_bytes(facts, number);
    if (!list)
        return list.error();
    list_entries_.clear();
    if (Status s = parse_attribute_list(*list, number, list_entries_); !s)
        return s;
    std::vector<std::uint64_t> elsewhere;
    for (const AttributeListEntry& e : list_entries_) {
        if (record_of(e.reference) != number)
            elsewhere.push_back(e.reference);
    }
    // A record is listed once for each attribute it holds. Without duplicates it is read and
    // parsed just once, and the filter below picks out all its listed attributes together.
    std::sort(elsewhere.begin(), elsewhere.end());
    elsewhere.erase(std::unique(elsewhere.begin(), elsewhere.end()), elsewhere.end());
    // Each extension record has its own buffer, because the facts can hold views into it until
    // list_file() has used them. The vector only grows, so its buffers serve the next file too.
    if (extension_buffers_.size() < elsewhere.size())
        extension_buffers_.resize(elsewhere.size());
    for (std::size_t k = 0; k < elsewhere.size(); ++k) {
        const std::uint64_t reference = elsewhere[k];
        const std::uint64_t ext_number = record_of(reference);
        if (Status s = read_record(ext_number, extension_buffers_[k]); !s)
            return s;
        ++stats_.extension_records;
        const ByteView ext(extension_buffers_[k].data(), extension_buffers_[k].size());
        auto ext_header = read_header(ext, ext_number);
        if (!ext_header)
            return ext_header.error();
        // A record's sequence number changes when the record is reused, so an old reference can
        // lead to another file's record. The check goes both ways: the list must name this use of
        // the extension, and the extension must name this use of the base.
        if (!ext_header->in_use || ext_header->sequence != sequence_of(reference) ||
            record_of(ext_header->base_reference) != number ||
            sequence_of(ext_header->base_reference) != header.sequence)
            return record_error(number, "an extension record named by the attribute list belongs to another file");
        // Only attributes the list names by reference, type and id are taken; others in the same
        // record are passed over.
        const AttributeFilter listed = [this, reference](std::uint32_t type, std::uint16_t id) {
            return std::any_of(list_entries_.begin(), list_entries_.end(), [&](const AttributeListEntry& e) {
                return e.reference == reference && e.type == type && e.id == id;
            });
        };
        if (Status s = parse_attributes(ext, *ext_header, ext_number, facts, &listed); !s)
            return s;
    }
    return {};
}

Status MftReader::list_file(std::uint64_t number, const RecordHeader& header, const RecordFacts& facts,
                            VolumeListing& out)
{
    // The root names itself; the folders of the volume's own files
    // ($Extend) are never listed, nor is anything in them.
    const auto listed = [number](const NameFact& name) {
        const std::uint64_t parent = record_of(name.parent_reference);
        return parent != number && (parent >= kFirstUserRecord || parent == kRootRecord);
    };
    // Comes before the checks below, so a record with no name to list is not reported as damaged
    // for lacking other attributes.
    if (std::none_of(facts.names.begin(), facts.names.end(), listed))
        return {};
    if (!facts.has_standard_information)
        return record_error(number, "the file has no standard information");
    const EntryType type = kind_of(header, facts);
    // A folder or a link may lack a data attribute; a plain file may not.
    if (type == EntryType::File && !facts.has_main_data)
        return record_error(number, "the file has no data attribute");
    const bool folder = header.directory;
    const std::uint64_t size = folder ? 0 : facts.size;
    // A folder has size 0 but still counts the disk space gathered in other_on_disk.
    const std::uint64_t allocated = (folder ? 0 : facts.main_on_disk) + facts.other_on_disk;
    const std::uint32_t attributes = facts.attributes | (folder ? kFileAttributeDirectory : 0);
    // A file with several hard links gets one entry for each listed name, each with the same
    // record number and full size.
    for (const NameFact& name : facts.names) {
        if (!listed(name))
            continue;
        const std::uint64_t parent = record_of(name.parent_reference);
        if (parent > VolumeListing::kMaxId)
            return record_error(number, "a name's folder lies beyond the table");
        // The name goes into the listing's own store ahead of add(), so a failed one has to be
        // dropped there before the next is appended.
        if (!append_name_utf8(out.names(), name.utf16)) {
            out.drop_pending_name();  // no Windows path can reach it, as the walk leaves it out
            continue;
        }
        out.add(number, header.sequence, parent, type, size, allocated, facts.modified, attributes);
    }
    return {};
}

void MftReader::note_damage(SysError error)
{
    // The count goes on after the kept errors reach their limit, so it stays exact while memory
    // stays bounded.
    ++damaged_count_;
    if (damaged_.size() < kMaxDamageKept)
        damaged_.push_back(std::move(error));
}

// Takes one record from raw bytes to listed names. Each step runs only if the one before
// succeeded, so a record is noted as damaged at most once.
void MftReader::take_base_record(std::uint8_t* record, std::uint64_t number, VolumeListing& out)
{
    const std::size_t size = geometry_.bytes_per_record;
    Status fixed = apply_fixups(record, size, number);
    if (!fixed) {
        // The system may have been writing the record as it was read: once
        // more, alone, before it counts as damaged.
        if (!read_record(number, single_record_))
            return note_damage(fixed.error());
        record = single_record_.data();
        // The file may have been deleted between the two reads; that is not damage.
        if (!record_in_use(ByteView(record, size)))
            return;
    }
    const ByteView view(record, size);
    auto header = read_header(view, number);
    if (!header)
        return note_damage(header.error());
    if (header->base_reference != 0)
        return;  // an extension record: read through its base's attribute list
    // facts_ is shared by all records, so what the last one left must go before parsing.
    facts_.clear();
    Status s = parse_attributes(view, *header, number, facts_);
    if (s && facts_.has_attribute_list)
        s = resolve_attribute_list(number, *header, facts_);
    if (s)
        s = list_file(number, *header, facts_, out);
    if (!s)
        note_damage(s.error());
}

Status MftReader::read_records(VolumeListing& out)
{
    const std::size_t record_size = geometry_.bytes_per_record;
    // At least one record per chunk: with 0 the loop below would not advance.
    const std::size_t per_chunk = std::max<std::size_t>(1, kChunkBytes / record_size);
    std::vector<std::uint8_t> chunk(per_chunk * record_size);
    for (std::uint64_t first = 0; first < record_count_; first += per_chunk) {
        // Tested once per chunk, so a cancellation waits until the current chunk is done.
        if (canceled())
            return volume_error("canceled");
        // The last chunk may be short: 2500 records at 1000 per chunk are read as 1000, 1000 and
        // 500.
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(per_chunk, record_count_ - first));
        if (Status s = read_table_bytes(first * record_size, chunk.data(), count * record_size); !s)
            return s;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t* record = chunk.data() + i * record_size;
            const std::uint64_t number = first + i;
            ++stats_.records;
            // Looks at the raw record, so a free one costs no fixups or parsing.
            if (!record_in_use(ByteView(record, record_size)))
                continue;
            ++stats_.in_use;
            if (number < kFirstUserRecord && number != kRootRecord)
                continue;  // the volume's own files
            take_base_record(record, number, out);
        }
    }
    return {};
}

// Damaged records do not make this fail: a caller that needs a complete listing must also check
// damaged_count().
Result<VolumeListing> MftReader::read(const IdentityRule& identity)
{
    if (Status s = read_boot_sector(); !s)
        return s.error();
    if (Status s = locate_table(); !s)
        return s.error();
    // The serial number comes from the boot sector and serves when the caller's rule names no
    // volume.
    VolumeListing listing(kRootRecord, identity.volume.value_or(geometry_.serial_number), identity.with_sequence);
    // Untouched room costs no memory: most records are files in use, most
    // names short.
    listing.reserve(static_cast<std::size_t>(record_count_), static_cast<std::size_t>(record_count_) * 24);
    if (Status s = read_records(listing); !s)
        return s.error();
    return listing;
}

}  // namespace sorvane::mft
