#include "CliApp.h"

#include "CleanJournal.h"
#include "CliDriveListing.h"
#include "CliDuplicates.h"
#include "CliUsage.h"
#include "DiskCleaner.h"
#include "DistinctFiles.h"
#include "DistinctTotal.h"
#include "JsonArrayWriter.h"
#include "OutputText.h"
#include "PrintableText.h"
#include "RemovalGate.h"
#include "ScanJsonWriter.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>

namespace sorvane {

namespace {

using nlohmann::json;

// File names need not be valid UTF-8 (Linux names pass through as bytes):
// the output replaces what JSON cannot carry instead of failing.
std::string dump(const json& j)
{
    return j.dump(2, ' ', false, json::error_handler_t::replace);
}

// Exact, case-sensitive match against the category table, which resolve() also uses for the
// default set and the order of the keys.
bool known_key(const std::string& key)
{
    const auto& table = category_table();
    return std::any_of(table.begin(), table.end(), [&](const Category& c) { return key == c.key; });
}

// "d:", "D:\" or "d" -> "D:\"; empty when it is not a drive.
std::string drive_root(const std::string& text)
{
    // A lone letter gets its colon first, so the checks below only have to deal with two or three
    // characters: "d" becomes "d:".
    std::string t = text;
    if (t.size() == 1)
        t += ':';
    // The length is tested first, so t[0] and t[1] exist when they are read, and an empty text is
    // turned away here. The casts to unsigned char matter: passing a negative char to isalpha or
    // toupper is undefined.
    if ((t.size() != 2 && t.size() != 3) || !std::isalpha(static_cast<unsigned char>(t[0])) || t[1] != ':' ||
        (t.size() == 3 && t[2] != '\\' && t[2] != '/'))
        return {};
    // Rebuilt from the letter alone, so "d:", "d:/" and "D:\" all end as the same string.
    // resolve() depends on that, because it looks the root up by plain string comparison.
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])))) + ":\\";
}

json large_file_json(const LargeFileEntry& f)
{
    json entry{{"size_mb", f.size_mb}, {"modified", f.modified}, {"drive", f.drive}};
    // Its size is what lies on this disk, not the length the file shows.
    if (f.content_remote)
        entry["content_remote"] = true;
    OutputText::put_name(entry, "path", f.path);
    OutputText::put_name(entry, "name", f.name);
    return entry;
}

// Text output of anything that may carry a file name (paths, error texts).
std::string shown(const std::string& text)
{
    return PrintableText::escape(text);
}

// Whether `sorvane-cli clean` of this category removes what its scan
// counts: large files are only reported, and the duplicate copies are moved
// by the duplicates command, never by a clean.
bool clean_removes(const std::string& key)
{
    return !is_report_only(key) && key != "duplicate_files";
}

// Where a category acted, for the text output: "[on C:\]", "[on C:\ D:\]".
std::string on_drives(const std::vector<std::string>& drives)
{
    if (drives.empty())
        return "[on no drive]";
    std::string text = "[on";
    for (const std::string& d : drives)
        text += " " + d;
    return text + "]";
}

std::string item_line(const ScanItem& item)
{
    const json time = OutputText::local_time(item.mtime);
    const std::string modified = time.is_string() ? time.get<std::string>() : std::string("-");
    return std::string("    ") + (item.folder ? "folder" : "file") + "  " + std::to_string(item.size) + "  " +
           modified + "  " + shown(item.path);
}

}  // namespace

// Only references are kept: the platform and both streams must outlive this object.
CliApp::CliApp(PlatformServices& platform, std::ostream& out, std::ostream& err)
    : platform_(platform), out_(out), err_(err)
{
}

int CliApp::run(int argc, char** argv)
{
    CLI::App app{"sorvane-cli: measure and clean reclaimable files from the command line"};
    app.require_subcommand(1);
    bool json_output = false;
    std::string drive;
    std::vector<std::string> keys;
    std::vector<std::string> excludes;
    bool yes = false;
    bool with_items = false;

    CLI::App* drives = app.add_subcommand("drives", "List the drives with their total, free and used bytes");
    drives->add_flag("--json", json_output, "Print JSON");

    CLI::App* scan = app.add_subcommand("scan", "Measure categories (default: all, in table order)");
    scan->add_option("--drive", drive, "Target drive, e.g. C: (default: the system drive)");
    scan->add_flag("--json", json_output, "Print JSON");
    scan->add_flag("--items", with_items, "List every item each category counted (path, size, time, kind)");
    scan->add_option("keys", keys, "Category keys");

    CLI::App* clean = app.add_subcommand("clean", "Remove the files of the given categories");
    clean->add_option("--drive", drive, "Target drive, e.g. C: (default: the system drive)");
    clean->add_flag("--json", json_output, "Print JSON");
    clean->add_flag("--yes", yes, "Really remove the files");
    clean->add_option("--exclude", excludes,
                      "Keep this path and everything below it (Windows form, e.g. C:\\Users\\me\\Downloads\\keep); "
                      "may be given more than once");
    clean->add_option("keys", keys, "Category keys")->required();

    CliDuplicates::Request dup;
    CLI::App* duplicates = app.add_subcommand("duplicates", "Find files with identical contents under folders");
    duplicates->add_flag("--json", dup.json, "Print JSON");
    // Taken as text and checked here: a negative count must be refused, not
    // wrapped round to the largest size.
    duplicates->add_option("--min-size", dup.min_size, "Leave out files smaller than BYTES (default 1)");
    duplicates->add_option("--keep", dup.keep,
                           "Which copy of each group stays: oldest, newest, or those in FOLDER (a full Windows path)");
    duplicates->add_flag("--move-to-bin", dup.move_to_bin,
                         "Move the copies that --keep does not keep to the recycle bin (with --yes)");
    duplicates->add_flag("--yes", dup.yes, "Really move them");
    duplicates->add_option("folders", dup.folders, "Folders, e.g. C:\\Users\\me\\Pictures")->required();

    UsageOptions usage_options;
    CLI::App* usage = app.add_subcommand("usage", "Show where the room below a folder or a drive went");
    usage->add_flag("--json", usage_options.json, "Print JSON");
    // Read as signed numbers, so that a negative one is refused, not wrapped round.
    long long depth = 1, top = 20;
    usage->add_option("--depth", depth, "Levels below PATH to show (default 1)")->check(CLI::NonNegativeNumber);
    usage->add_option("--top", top, "Largest entries to show in each folder, the rest folded (default 20)")
        ->check(CLI::NonNegativeNumber);
    usage->add_option("--method", usage_options.method, "auto (the drive's table where it can), walk or mft");
    usage->add_flag("--stats", usage_options.stats, "Say the tree's size in memory and the time it took")->group("");
    usage->add_option("path", usage_options.path, "A drive or a folder, e.g. C:\\ or C:\\Users")->required();

    std::string method = "auto";
    CLI::App* list_drive = app.add_subcommand("list-drive", "List a whole drive once and say how")->group("");
    list_drive->add_option("--drive", drive, "Drive, e.g. C: (default: the system drive)");
    list_drive->add_option("--method", method, "auto (the drive's table where it can), mft or walk");
    list_drive->add_flag("--json", json_output, "Print JSON");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out_, err_);
        return written(code == 0 ? 0 : 2);
    }

    if (*drives)
        return written(run_drives(json_output));
    if (*scan)
        return written(run_scan(drive, keys, json_output, with_items));
    if (*duplicates)
        return written(CliDuplicates(platform_, out_, err_).run(dup));
    if (*usage) {
        usage_options.depth = static_cast<std::size_t>(depth);
        usage_options.top = static_cast<std::size_t>(top);
        return written(run_usage(platform_, out_, err_, usage_options));
    }
    if (*list_drive)
        return written(run_list_drive_command(drive, method, json_output));
    for (std::string& path : excludes) {
        // A path that is not absolute could mean anything: nothing is touched.
        const std::string normalized = WindowsPath::normalize_absolute(path);
        if (normalized.empty()) {
            err_ << "sorvane-cli: --exclude \"" << shown(path) << "\" is not a full Windows path (write it as C:\\...)\n";
            return 2;
        }
        path = normalized;
    }
    // The clean of a category would scan every drive for duplicates and
    // move nothing: the copies to go are chosen by the duplicates command.
    if (std::find(keys.begin(), keys.end(), "duplicate_files") != keys.end()) {
        err_ << "sorvane-cli: nothing cleaned: duplicate files are not removed by clean; choose which copy of "
                "each group stays and move the others to the recycle bin with\n"
                "    sorvane-cli duplicates --move-to-bin --keep oldest|newest|FOLDER --yes FOLDER...\n";
        return 2;
    }
    if (!yes) {
        err_ << "sorvane-cli: nothing cleaned: add --yes to remove the files of "
             << (keys.size() == 1 ? "this category" : "these categories") << "\n";
        return 2;
    }
    return written(run_clean(drive, keys, excludes, json_output));
}

// Run functions hand their status through here, so that output still held in the buffer is pushed
// out before success is reported.
int CliApp::written(int status)
{
    // A result that never reached its reader (a full disk, a closed pipe or
    // standard output) is no success, whatever was done.
    out_.flush();
    // A failed write turns 0 into 1 and leaves 1 as it is. Status 2 is kept, because it tells the
    // caller that the arguments were refused.
    if (out_.fail()) {
        err_ << "sorvane-cli: the result could not be written to standard output\n";
        return status == 2 ? 2 : 1;
    }
    return status;
}

// Borrows resolve() only for the drive. The empty key list passes because keys are not required;
// resolve() fills it with the whole table, and that list is then ignored.
int CliApp::run_list_drive_command(const std::string& drive, const std::string& method, bool json_output)
{
    DiskCleaner cleaner(platform_);
    std::vector<std::string> no_keys;
    if (!resolve(cleaner, drive, no_keys, false))
        return 2;
    // current_drive() is the drive given with --drive, or the cleaner's own default when the
    // option was empty.
    return run_list_drive(platform_, out_, err_, cleaner.current_drive(), method, json_output);
}

// One row per drive, in the order the cleaner gives them. In JSON a drive that cannot be queried
// has "error" in place of total, free and used.
int CliApp::run_drives(bool json_output)
{
    DiskCleaner cleaner(platform_);
    json list = json::array();
    int status = 0;
    for (const std::string& root : cleaner.all_drives()) {
        const auto usage = platform_.query_disk_usage(root);
        if (!usage) {
            // One unreadable drive makes the final status 1 but does not end the loop: the other
            // drives are still listed.
            status = 1;
            if (json_output)
                list.push_back(json{{"root", root}, {"error", usage.error().text()}});
            else
                out_ << root << "  " << shown(usage.error().text()) << "\n";
            continue;
        }
        if (json_output) {
            list.push_back(json{{"root", root}, {"total", usage->total}, {"free", usage->free}, {"used", usage->used}});
        } else {
            out_ << root << "  total " << usage->total << "  free " << usage->free << "  used " << usage->used << "  ("
                 << format_fixed(usage->free / kBytesPerGiB, 1) << " GB free of "
                 << format_fixed(usage->total / kBytesPerGiB, 1) << " GB)\n";
        }
    }
    if (json_output)
        out_ << dump(json{{"drives", list}}) << "\n";
    return status;
}

// Works on its arguments in place: the chosen drive is set in the cleaner, and keys becomes the
// final list to process. On false the problem has already been printed and the caller returns 2.
// The drive may have been set by then even though the keys were refused, so the cleaner should not
// be used after a false.
bool CliApp::resolve(DiskCleaner& cleaner, const std::string& drive_option, std::vector<std::string>& keys,
                     bool keys_required)
{
    if (!drive_option.empty()) {
        const std::string root = drive_root(drive_option);
        const auto& drives = cleaner.all_drives();
        if (root.empty()) {
            err_ << "sorvane-cli: \"" << drive_option << "\" is not a drive (write it as C: or C:\\)\n";
            return false;
        }
        // The root must match an entry of all_drives() character for character, which is why
        // drive_root() always yields the upper-case letter with a colon and a backslash.
        if (std::find(drives.begin(), drives.end(), root) == drives.end()) {
            err_ << "sorvane-cli: drive " << root << " does not exist\n";
            return false;
        }
        cleaner.set_current_drive(root);
    }
    // All unknown keys are gathered before anything is printed, so that one run reports every
    // wrong key together with the list of known ones.
    std::vector<std::string> unknown;
    for (const std::string& k : keys) {
        if (!known_key(k))
            unknown.push_back(k);
    }
    if (!unknown.empty()) {
        err_ << "sorvane-cli: unknown category key" << (unknown.size() > 1 ? "s" : "") << ":";
        for (const auto& k : unknown)
            err_ << " " << k;
        err_ << "\nknown keys:";
        for (const Category& c : category_table())
            err_ << " " << c.key;
        err_ << "\n";
        return false;
    }
    // No keys means the whole table for a caller that allows it, and an error for a clean.
    if (keys.empty()) {
        if (keys_required) {
            err_ << "sorvane-cli: name the categories to clean\n";
            return false;
        }
        for (const Category& c : category_table())
            keys.push_back(c.key);
        return true;
    }
    // Always the table's order, each key once, whatever order they were given in.
    std::vector<std::string> ordered;
    // Walking the table rather than the input gives both order and uniqueness: with a table of A,
    // B, C the input C A C becomes A C. Unknown keys would vanish silently here, so they have to
    // be refused above.
    for (const Category& c : category_table()) {
        if (std::find(keys.begin(), keys.end(), c.key) != keys.end())
            ordered.push_back(c.key);
    }
    keys = ordered;
    return true;
}

int CliApp::run_scan(const std::string& drive_option, const std::vector<std::string>& given, bool json_output,
                     bool with_items)
{
    DiskCleaner cleaner(platform_);
    if (json_output)
        cleaner.set_console(err_);
    std::vector<std::string> keys = given;
    if (!resolve(cleaner, drive_option, keys, false))
        return 2;
    const std::string drive = cleaner.current_drive();
    // Said once a drive, beside the output: how the large files were found.
    cleaner.set_listing_sink([this](const std::string& root, bool from_table, const std::string& reason) {
        err_ << "sorvane-cli: large files on " << root << ": "
             << (from_table ? std::string("listed from the drive's master file table")
                            : "walked (no table: " + shown(reason) + ")")
             << "\n";
    });

    // Items go out as the scan finds them, in either form: a million of
    // them must not be held to be printed at the end. The text output gives
    // them before their category's line, as du gives a folder's contents
    // before its total.
    std::optional<ScanJsonWriter> writer;
    if (json_output)
        writer.emplace(out_, drive);
    // The totals are what a clean of these categories would remove, each
    // file once: categories share folders (the user's temporary folder is
    // measured by two), and large files are only listed. With one such
    // category there is nothing to share, and nothing is kept per file.
    const bool shared = std::count_if(keys.begin(), keys.end(), clean_removes) > 1;
    DistinctFiles distinct;
    DistinctTotal total;
    std::vector<std::uint64_t> file_bytes;  // by file number: its size, the same whoever counts it
    std::int64_t single_count = 0;
    double single_mb = 0;
    int status = 0;
    for (const std::string& key : keys) {
        const std::string name = cleaner.get_category_name(key);
        const std::vector<std::string> drives = cleaner.category_drives(key, drive, false);
        if (writer) {
            writer->begin_category();
            writer->field("key", key);
            writer->field("name", name);
            writer->field("drives", drives);
        }
        if (with_items && writer)
            writer->begin_items();
        std::vector<std::uint32_t> counted;
        const bool adds = shared && clean_removes(key);
        // An item of the bin is named by where it was: it is no other category's file.
        const bool own_files = key == "recycle_bin";
        if (with_items || adds) {
            cleaner.set_item_sink([&](const ScanItem& item) {
                if (with_items && writer)
                    writer->item(item);
                else if (with_items)
                    out_ << item_line(item) << '\n';
                if (!adds)
                    return;
                const std::uint32_t file = own_files ? distinct.unique() : distinct.number(item.path, item.identity);
                if (file == file_bytes.size())
                    file_bytes.push_back(item.size);
                counted.push_back(file);
            });
        }
        const ScanResult result = cleaner.scan_category(key, drive);
        cleaner.set_item_sink(nullptr);
        if (with_items && writer)
            writer->end_items();
        if (!result) {
            status = 1;
            if (writer) {
                writer->field("count", 0);
                writer->field("size_mb", 0.0);
                writer->field("files", json::array());
                writer->field("error", result.error().text());
            } else {
                out_ << name << " (" << key << "): error: " << shown(result.error().text()) << "  "
                     << on_drives(drives) << "\n";
            }
        } else {
            if (shared) {
                // Only a category that was measured adds to the totals.
                for (const std::uint32_t file : counted)
                    total.add(file, file_bytes[file]);
            } else if (clean_removes(key)) {
                single_count = result->count;
                single_mb = result->size_mb;
            }
            if (writer) {
                writer->field("count", result->count);
                writer->field("size_mb", result->size_mb);
                json files = json::array();
                for (const LargeFileEntry& f : result->files)
                    files.push_back(large_file_json(f));
                writer->field("files", files);
                if (key == "duplicate_files")
                    writer->array_field("groups", [&result](JsonArrayWriter& groups) {
                        for (const DuplicateGroup& g : result->duplicate_groups)
                            groups.add(CliDuplicates::group_json(g));
                    });
            } else {
                out_ << name << " (" << key << "): " << result->count << " files, " << format_size(result->size_mb)
                     << "  " << on_drives(drives) << "\n";
                for (const LargeFileEntry& f : result->files)
                    out_ << "    " << format_size(f.size_mb) << "  " << f.modified << "  " << shown(f.path)
                         << (f.content_remote ? "  (in the cloud: the part on this disk)" : "") << "\n";
            }
        }
        if (writer)
            writer->end_category();
    }
    const std::int64_t total_count = shared ? total.count() : single_count;
    const double total_mb = shared ? total.bytes().mib() : single_mb;
    if (writer) {
        writer->end(total_count, total_mb);
    } else {
        // Each line above says where its category looked; the selected drive
        // is only the one temporary and large files follow.
        out_ << "total: " << total_count << " files, " << format_size(total_mb) << " (selected drive " << drive
             << ")\n";
    }
    return status;
}

int CliApp::run_clean(const std::string& drive_option, const std::vector<std::string>& given,
                      const std::vector<std::string>& excludes, bool json_output)
{
    // Every removal passes through the gate: what the user keeps stays, and
    // everything else is written to the journal, as in the window.
    RemovalGate gate(platform_);
    DiskCleaner cleaner(gate);
    if (json_output)
        cleaner.set_console(err_);  // keep standard output pure JSON
    std::vector<std::string> keys = given;
    if (!resolve(cleaner, drive_option, keys, true))
        return 2;
    // Resolved once, before anything is removed. A path that names nothing
    // may be a typing error: the user should know it protects nothing now.
    for (const std::string& nothing : gate.set_exclusions(excludes))
        err_ << "sorvane-cli: warning: --exclude \"" << shown(nothing) << "\" names nothing on disk or in the recycle bin\n";
    const std::string drive = cleaner.current_drive();
    // The empty folders as they are before any category runs: a folder that
    // an earlier category of this same clean empties is no clutter.
    if (std::find(keys.begin(), keys.end(), "empty_folders") != keys.end())
        cleaner.set_empty_folders_found(cleaner.find_empty_folders());
    // Said once, on the error stream; the clean goes on without the journal.
    const std::unique_ptr<CleanJournal> journal =
        CleanJournal::open_for_clean(platform_, [this](const SysError& error) {
            err_ << "sorvane-cli: 无法写入清理日志: " << error.text() << "\n";
        });
    gate.set_journal(journal.get());
    if (journal) {
        std::vector<std::string> names;
        for (const std::string& key : keys)
            names.push_back(cleaner.get_category_name(key));
        journal->begin_clean(drive, names);
    }

    json categories = json::array();
    double total_mb = 0;
    std::int64_t total_count = 0;
    std::int64_t total_failed = 0;
    int status = 0;
    for (const std::string& key : keys) {
        const std::string name = cleaner.get_category_name(key);
        // Where the clean will act, taken before it changes anything.
        const std::vector<std::string> drives = cleaner.category_drives(key, drive, true);
        json entry{{"key", key}, {"name", name}, {"drives", drives}};
        // As in the window: measure first; a category that cannot be measured
        // is not cleaned.
        const ScanResult measured = cleaner.get_category_info(key);
        if (!measured) {
            status = 1;
            entry["cleaned_count"] = 0;
            entry["cleaned_mb"] = 0.0;
            entry["failed"] = 0;
            entry["error"] = measured.error().text();
            if (!json_output)
                out_ << name << " (" << key << "): not cleaned: " << shown(measured.error().text()) << "  "
                     << on_drives(drives) << "\n";
            if (journal)
                journal->category_failed(name, measured.error().text());
        } else {
            const CleanSummary cleaned = cleaner.clean_category(key);
            total_mb += cleaned.cleaned_mb;
            total_count += cleaned.cleaned_count;
            total_failed += cleaned.failed;
            if (cleaned.failed > 0 || cleaned.error)
                status = 1;
            entry["cleaned_count"] = cleaned.cleaned_count;
            entry["cleaned_mb"] = cleaned.cleaned_mb;
            entry["failed"] = cleaned.failed;
            if (cleaned.error)
                entry["error"] = *cleaned.error;
            if (!json_output) {
                out_ << name << " (" << key << "): ";
                if (cleaned.error)
                    out_ << "clean failed: " << shown(*cleaned.error) << "; ";
                out_ << "removed " << cleaned.cleaned_count << " files, " << format_size(cleaned.cleaned_mb) << ", "
                     << cleaned.failed << " failed  " << on_drives(drives) << "\n";
            }
            // Programs that were running: what they hold was left alone.
            entry["skipped"] = cleaned.skipped;
            for (const std::string& program : cleaned.skipped) {
                if (!json_output)
                    out_ << "    skipped " << program << ": it is running; close it to clean its cache\n";
            }
            if (journal) {
                if (cleaned.error)
                    journal->category_failed(name, *cleaned.error);
                else
                    journal->category_done(name);
            }
        }
        categories.push_back(entry);
    }
    if (journal)
        journal->end_clean();
    gate.set_journal(nullptr);
    if (json_output) {
        out_ << dump(json{{"drive", drive},
                          {"categories", categories},
                          {"total_count", total_count},
                          {"total_mb", total_mb},
                          {"total_failed", total_failed}})
             << "\n";
    } else {
        out_ << "total: removed " << total_count << " files, " << format_size(total_mb) << ", " << total_failed
             << " failed\n";
    }
    return status;
}

}  // namespace sorvane
