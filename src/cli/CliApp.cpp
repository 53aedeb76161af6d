#include "CliApp.h"

#include "CliDuplicates.h"

#include "DiskCleaner.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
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

bool known_key(const std::string& key)
{
    const auto& table = category_table();
    return std::any_of(table.begin(), table.end(), [&](const Category& c) { return key == c.key; });
}

// "d:", "D:\" or "d" -> "D:\"; empty when it is not a drive.
std::string drive_root(const std::string& text)
{
    std::string t = text;
    if (t.size() == 1)
        t += ':';
    if ((t.size() != 2 && t.size() != 3) || !std::isalpha(static_cast<unsigned char>(t[0])) || t[1] != ':' ||
        (t.size() == 3 && t[2] != '\\' && t[2] != '/'))
        return {};
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])))) + ":\\";
}

json large_file_json(const LargeFileEntry& f)
{
    return json{{"path", f.path}, {"size_mb", f.size_mb}, {"modified", f.modified}, {"name", f.name}, {"drive", f.drive}};
}

}  // namespace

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
    bool yes = false;

    CLI::App* drives = app.add_subcommand("drives", "List the drives with their total, free and used bytes");
    drives->add_flag("--json", json_output, "Print JSON");

    CLI::App* scan = app.add_subcommand("scan", "Measure categories (default: all, in table order)");
    scan->add_option("--drive", drive, "Target drive, e.g. C: (default: the system drive)");
    scan->add_flag("--json", json_output, "Print JSON");
    scan->add_option("keys", keys, "Category keys");

    CLI::App* clean = app.add_subcommand("clean", "Remove the files of the given categories");
    clean->add_option("--drive", drive, "Target drive, e.g. C: (default: the system drive)");
    clean->add_flag("--json", json_output, "Print JSON");
    clean->add_flag("--yes", yes, "Really remove the files");
    clean->add_option("keys", keys, "Category keys")->required();

    std::vector<std::string> folders;
    std::uint64_t min_size = 1;
    CLI::App* duplicates = app.add_subcommand("duplicates", "Find files with identical contents under folders");
    duplicates->add_flag("--json", json_output, "Print JSON");
    duplicates->add_option("--min-size", min_size, "Leave out files smaller than BYTES (default 1)");
    duplicates->add_option("folders", folders, "Folders, e.g. C:\\Users\\me\\Pictures")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out_, err_);
        return code == 0 ? 0 : 2;
    }

    if (*drives)
        return run_drives(json_output);
    if (*scan)
        return run_scan(drive, keys, json_output);
    if (*duplicates)
        return run_duplicates(platform_, out_, err_, folders, min_size, json_output);
    if (!yes) {
        err_ << "sorvane-cli: nothing cleaned: add --yes to remove the files of "
             << (keys.size() == 1 ? "this category" : "these categories") << "\n";
        return 2;
    }
    return run_clean(drive, keys, json_output);
}

int CliApp::run_drives(bool json_output)
{
    DiskCleaner cleaner(platform_);
    json list = json::array();
    int status = 0;
    for (const std::string& root : cleaner.all_drives()) {
        const auto usage = platform_.query_disk_usage(root);
        if (!usage) {
            status = 1;
            if (json_output)
                list.push_back(json{{"root", root}, {"error", usage.error().text()}});
            else
                out_ << root << "  " << usage.error().text() << "\n";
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
        if (std::find(drives.begin(), drives.end(), root) == drives.end()) {
            err_ << "sorvane-cli: drive " << root << " does not exist\n";
            return false;
        }
        cleaner.set_current_drive(root);
    }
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
    for (const Category& c : category_table()) {
        if (std::find(keys.begin(), keys.end(), c.key) != keys.end())
            ordered.push_back(c.key);
    }
    keys = ordered;
    return true;
}

int CliApp::run_scan(const std::string& drive_option, const std::vector<std::string>& given, bool json_output)
{
    DiskCleaner cleaner(platform_);
    if (json_output)
        cleaner.set_console(err_);
    std::vector<std::string> keys = given;
    if (!resolve(cleaner, drive_option, keys, false))
        return 2;
    const std::string drive = cleaner.current_drive();

    json categories = json::array();
    double total_mb = 0;
    std::int64_t total_count = 0;
    int status = 0;
    for (const std::string& key : keys) {
        const std::string name = cleaner.get_category_name(key);
        const ScanResult result = cleaner.scan_category(key, drive);
        json entry{{"key", key}, {"name", name}};
        if (!result) {
            status = 1;
            entry["count"] = 0;
            entry["size_mb"] = 0.0;
            entry["files"] = json::array();
            entry["error"] = result.error().text();
            if (!json_output)
                out_ << name << " (" << key << "): error: " << result.error().text() << "\n";
        } else {
            total_mb += result->size_mb;
            total_count += result->count;
            entry["count"] = result->count;
            entry["size_mb"] = result->size_mb;
            json files = json::array();
            for (const LargeFileEntry& f : result->files)
                files.push_back(large_file_json(f));
            entry["files"] = files;
            if (key == "duplicate_files")
                entry["groups"] = duplicate_groups_json(result->duplicate_groups);
            if (!json_output) {
                out_ << name << " (" << key << "): " << result->count << " files, " << format_size(result->size_mb)
                     << "\n";
                for (const LargeFileEntry& f : result->files)
                    out_ << "    " << format_size(f.size_mb) << "  " << f.modified << "  " << f.path << "\n";
            }
        }
        categories.push_back(entry);
    }
    if (json_output) {
        out_ << dump(json{{"drive", drive},
                          {"categories", categories},
                          {"total_count", total_count},
                          {"total_mb", total_mb}})
             << "\n";
    } else {
        out_ << "total: " << total_count << " files, " << format_size(total_mb) << " on " << drive << "\n";
    }
    return status;
}

int CliApp::run_clean(const std::string& drive_option, const std::vector<std::string>& given, bool json_output)
{
    DiskCleaner cleaner(platform_);
    if (json_output)
        cleaner.set_console(err_);  // keep standard output pure JSON
    std::vector<std::string> keys = given;
    if (!resolve(cleaner, drive_option, keys, true))
        return 2;
    const std::string drive = cleaner.current_drive();

    json categories = json::array();
    double total_mb = 0;
    std::int64_t total_count = 0;
    int status = 0;
    for (const std::string& key : keys) {
        const std::string name = cleaner.get_category_name(key);
        json entry{{"key", key}, {"name", name}};
        // As in the window: measure first; a category that cannot be measured
        // is not cleaned.
        const ScanResult measured = cleaner.get_category_info(key);
        if (!measured) {
            status = 1;
            entry["cleaned_count"] = 0;
            entry["cleaned_mb"] = 0.0;
            entry["error"] = measured.error().text();
            if (!json_output)
                out_ << name << " (" << key << "): not cleaned: " << measured.error().text() << "\n";
        } else {
            const CleanSummary cleaned = cleaner.clean_category(key);
            total_mb += cleaned.cleaned_mb;
            total_count += cleaned.cleaned_count;
            entry["cleaned_count"] = cleaned.cleaned_count;
            entry["cleaned_mb"] = cleaned.cleaned_mb;
            if (!json_output)
                out_ << name << " (" << key << "): removed " << cleaned.cleaned_count << " files, "
                     << format_size(cleaned.cleaned_mb) << "\n";
        }
        categories.push_back(entry);
    }
    if (json_output) {
        out_ << dump(json{{"drive", drive},
                          {"categories", categories},
                          {"total_count", total_count},
                          {"total_mb", total_mb}})
             << "\n";
    } else {
        out_ << "total: removed " << total_count << " files, " << format_size(total_mb) << "\n";
    }
    return status;
}

}  // namespace sorvane
