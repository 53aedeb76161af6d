/*
 * Lists one drive, counts what is on it and reports the figures with the time taken.
 * run_list_drive asks the platform for the drive's table first unless the walk was requested, and
 * falls back to a directory walk when auto finds no table. Both ways feed the same Counts, so
 * their results can be compared. The method used and the reason for a walk travel along to the
 * text or JSON output.
 */
#include "CliDriveListing.h"

#include "DirectoryWalk.h"
#include "OutputText.h"
#include "VolumeListing.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ostream>

namespace sorvane {

namespace {

// entries is always the sum of files, folders and others, because add() is the only place that
// changes them.
struct Counts {
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t others = 0;  // links, mount points, devices
    std::uint64_t bytes = 0;   // logical sizes of the files, each name counted

    // The size counts for files only; callers may pass anything for the other types.
    void add(EntryType type, std::uint64_t size)
    {
        ++entries;
        if (type == EntryType::File) {
            ++files;
            bytes += size;
        } else if (type == EntryType::Directory) {
            ++folders;
        } else {
            ++others;
        }
    }
};

// Counts what the walk finds inside directories, so the root itself is not an entry. The counters
// have no lock: the visitor has to be called by one thread at a time.
Counts count_walk(PlatformServices& platform, const std::string& root)
{
    Counts c;
    DirectoryWalk walk(platform, true, DirectoryWalk::hardware_threads());
    walk.top_down(root, [&c](DirectoryWalk::Directory& d) {
        for (const DirEntry& e : d.subdirs)
            c.add(e.type, 0);
        // A file whose details could not be read still counts as a file, with 0 bytes, so the byte
        // total can be too low while the number of files is right.
        for (const DirEntry& e : d.files)
            c.add(e.type, e.stat_ok ? e.size : 0);
        for (const DirEntry& e : d.others)
            c.add(e.type, 0);
        return true;
    });
    return c;
}

// Goes through the table by index. Sizes are passed for all types, since add() ignores those that
// do not belong to files.
Counts count_table(const VolumeListing& listing)
{
    Counts c;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const VolumeEntry e = listing.entry(i);
        c.add(e.type, e.size);
    }
    return c;
}

}  // namespace

int run_list_drive(PlatformServices& platform, std::ostream& out, std::ostream& err, const std::string& root,
                   const std::string& method, bool json_output)
{
    if (method != "auto" && method != "mft" && method != "walk") {
        err << "sorvane-cli: --method is auto, mft or walk\n";
        return 2;
    }
    // Started before the table is tried: when auto falls back, the time spent on the failed
    // attempt is part of the reported seconds.
    const auto start = std::chrono::steady_clock::now();
    std::string used = "walk";
    // These defaults describe a requested walk; the branch below replaces them when the table was
    // tried.
    std::string reason = "asked for the walk";
    std::size_t table_bytes = 0;
    Counts counts;
    if (method != "walk") {
        WholeDriveListing whole = platform.list_whole_drive(root, nullptr);
        if (whole.table) {
            used = "mft";
            reason.clear();
            // Taken while the table exists. It is released at the end of this block, and only the
            // counts and this figure outlive it.
            table_bytes = whole.table->memory_bytes();
            counts = count_table(*whole.table);
        } else if (method == "mft") {
            // An explicit mft never falls back, because the caller would otherwise take the walk's
            // time for the table's.
            err << "sorvane-cli: " << root << " has no readable table: " << OutputText::printable(whole.walk_reason)
                << "\n";
            return 1;
        } else {
            reason = whole.walk_reason;
        }
    }
    // Reached by a requested walk and by auto without a table; counts is still all zero here in
    // both cases.
    if (used == "walk")
        counts = count_walk(platform, root);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    nlohmann::json j{{"drive", root},       {"method", used},          {"entries", counts.entries},
                     {"files", counts.files}, {"folders", counts.folders}, {"others", counts.others},
                     {"bytes", counts.bytes}, {"seconds", seconds}};
    if (!reason.empty())
        OutputText::put_name(j, "walk_reason", reason);
    // Guarded against an empty table, which gives 0.0 instead of a division by zero; 640 bytes for
    // 10 entries give 64.0.
    if (used == "mft")
        j["table_bytes_per_entry"] = counts.entries ? static_cast<double>(table_bytes) / counts.entries : 0.0;
    if (json_output) {
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        return 0;
    }
    out << root << " listed by " << (used == "mft" ? "its master file table" : "the walk");
    if (!reason.empty())
        out << " (" << OutputText::printable(reason) << ")";
    out << ": " << counts.entries << " entries (" << counts.files << " files, " << counts.folders << " folders, "
        << counts.others << " others), " << counts.bytes << " bytes in files, " << seconds << " s\n";
    return 0;
}

}  // namespace sorvane
