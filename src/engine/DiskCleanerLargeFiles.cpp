#include "DiskCleaner.h"

#include "DirectoryWalk.h"
#include "RemoteContent.h"
#include "SizeFormat.h"
#include "VolumeListing.h"
#include "VolumeListingChildren.h"
#include "WallClock.h"
#include "WindowsPath.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <unordered_set>

namespace sorvane {

namespace {

// Folders that hold system files, programs, version-control stores and
// virtual environments: large files there are not the user's to weigh.
// Compared exactly, case included.
const char* const kExcludedDirs[] = {
    ".hg",     "$Recycle.Bin", "__pycache__", "env",      "venv",
    ".git",    ".svn",         "AppData",     "Windows",  "Recovery",
    "Program Files",           "System Volume Information",
    "Program Files (x86)",     "ProgramData", "node_modules", "Windows.old",
};

// Disk and installation images: large by nature, kept on purpose.
const char* const kExcludedEndings[] = {".esd", ".vhdx", ".wim", ".dmg", ".iso", ".vhd"};

// Looked for directly below the drive root; files in the root itself or in other top-level folders
// are not examined.
const char* const kScanFolders[] = {"Users", "Downloads", "Documents"};

// Files in a folder five levels below the scan folder still count; those six levels down do not.
constexpr std::ptrdiff_t kMaxDepth = 5;
constexpr double kThresholdMb = 100.0;
constexpr std::int64_t kProgressPeriod = 10;
// Limits the returned list only, not the count, the total size or the items sent to the sink.
constexpr std::size_t kMaxEntries = 100;

bool is_excluded_dir(const std::string& name)
{
    return std::any_of(std::begin(kExcludedDirs), std::end(kExcludedDirs),
                       [&](const char* excluded) { return name == excluded; });
}

bool has_excluded_ending(const std::string& name)
{
    return std::any_of(std::begin(kExcludedEndings), std::end(kExcludedEndings),
                       [&](const char* ending) { return WindowsPath::ends_with(name, ending); });
}

}  // namespace

std::uint64_t DiskCleaner::bytes_here(const std::string& path)
{
    // A placeholder shows the length of its content in the cloud; what it
    // takes here is what the disk holds of it. Unknown counts as nothing.
    const auto bytes = platform_.bytes_on_disk(path);
    return bytes ? *bytes : 0;
}

ScanSummary DiskCleaner::scan_large_files(const std::string& drive_letter, const ProgressCallback& callback)
{
    // A scan of its own: a cancel meant for an earlier scan must not stop it.
    reset_scan_cancel();
    return find_large_files(drive_letter, callback);
}

namespace {

// A file the scan weighs, from a listing or the drive's table alike.
struct Candidate {
    const std::string& folder;
    const std::string& name;
    std::uint64_t size;
    FileTime mtime;
    bool content_remote;
    std::optional<FileIdentity> identity;  // where the listing says it: a total counts the file once
};

using Weigh = std::function<bool(const Candidate& file, const std::function<std::uint64_t(const std::string&)>& here)>;

// Weighs the files below `scan_path` as the drive's table lists them, the
// way the walk goes: the same depth, the same folders passed over, links
// never entered, files before the folders inside, and nothing opened (what
// of a placeholder lies here, the table says). False when the table does
// not hold the folder: the caller walks it then.
bool weigh_from_table(PlatformServices& platform, const VolumeListing& table, const VolumeListingChildren& folders,
                      const std::string& scan_path, const Weigh& weigh)
{
    // The folder by the name it has on disk (the one asked for may differ
    // in letter case where names ignore it).
    const auto resolved = platform.resolve_location(scan_path);
    if (!resolved)
        return false;
    const auto top = folders.find(table.root_id(), WindowsPath::file_name(*resolved));
    if (!top || table.entry(*top).type != EntryType::Directory)
        return false;
    struct Folder {
        std::uint64_t id;
        std::string path;
        std::ptrdiff_t depth;
    };
    std::vector<Folder> pending{{table.entry(*top).id, scan_path, 0}};
    // Each folder once, however a damaged table links them.
    std::unordered_set<std::uint64_t> entered{pending.front().id};
    while (!pending.empty()) {
        const Folder dir = std::move(pending.back());
        pending.pop_back();
        std::vector<Folder> subdirs;
        for (std::uint32_t i : folders.of(dir.id)) {
            const VolumeEntry e = table.entry(i);
            const std::string name(e.name);
            if (e.type == EntryType::Directory) {
                if (dir.depth < kMaxDepth && !is_excluded_dir(name) && entered.insert(e.id).second)
                    subdirs.push_back({e.id, WindowsPath::join(dir.path, name), dir.depth + 1});
            } else if (e.type == EntryType::File) {
                const Candidate c{dir.path, name, e.size, e.mtime, e.content_remote, e.identity};
                const auto here = [&e](const std::string&) { return remote_bytes_here(e.attributes, e.allocated, e.size); };
                if (!weigh(c, here))
                    return true;
            }
        }
        pending.insert(pending.end(), std::make_move_iterator(subdirs.rbegin()), std::make_move_iterator(subdirs.rend()));
    }
    return true;
}

}  // namespace

ScanSummary DiskCleaner::find_large_files(const std::string& drive_letter, const ProgressCallback& callback)
{
    const auto canceled = [this] { return scan_canceled_.load(); };

    const std::vector<std::string> drives =
        drive_letter.empty() ? all_drives_ : std::vector<std::string>{drive_letter};
    std::vector<LargeFileEntry> found;
    double total_mb = 0;
    std::int64_t count = 0;
    DirectoryWalk walk(platform_, true, DirectoryWalk::hardware_threads());
    walk.set_cancel_flag(&scan_canceled_);

    // One file; `here` gives what of a file whose content is elsewhere lies
    // on this disk. False when the scan is cancelled.
    std::string drive;
    const Weigh weigh = [&](const Candidate& file, const std::function<std::uint64_t(const std::string& path)>& here) {
        if (canceled())
            return false;
        if (has_excluded_ending(file.name))
            return true;
        // Never more than its length: a file that is no larger is not asked
        // how much of it lies here.
        if (!(bytes_to_mib(file.size) > kThresholdMb))
            return true;
        const std::string path = WindowsPath::join(file.folder, file.name);
        const std::uint64_t bytes = file.content_remote ? here(path) : file.size;
        const double size_mb = bytes_to_mib(bytes);
        if (!(size_mb > kThresholdMb))
            return true;
        LargeFileEntry entry;
        entry.path = path;
        entry.size_mb = size_mb;
        entry.content_remote = file.content_remote;
        // A date the system cannot show is said to be unknown: any other date
        // in its place would be a false one.
        entry.modified = WallClock::format_local(file.mtime).value_or(LargeFileEntry::kUnknownTime);
        entry.name = file.name;
        entry.drive = drive;
        emit_item(ScanItem{path, bytes, file.mtime, false, file.identity});
        found.push_back(std::move(entry));
        total_mb += size_mb;
        ++count;
        if (callback && count % kProgressPeriod == 0)
            callback(count, total_mb);
        return true;
    };

    for (const std::string& each : drives) {
        drive = each;
        if (canceled())
            break;
        std::vector<std::string> scan_paths;
        for (const char* folder : kScanFolders) {
            const std::string scan_path = WindowsPath::join(drive, folder);
            if (is_directory(scan_path))
                scan_paths.push_back(scan_path);
        }
        // A drive with none of the folders is not read at all: its table
        // would be read for nothing.
        if (scan_paths.empty())
            continue;
        // The drive's own table, where the system allows it, saves walking
        // the user's folders; either way the same folders are weighed.
        const WholeDriveListing whole = platform_.list_whole_drive(drive, &scan_canceled_);
        if (canceled())
            break;
        if (listing_sink_)
            listing_sink_(drive, whole.table.has_value(), whole.walk_reason);
        std::optional<VolumeListingChildren> table;
        if (whole.table)
            table.emplace(*whole.table);
        for (const std::string& scan_path : scan_paths) {
            if (canceled())
                break;
            if (table && weigh_from_table(platform_, *whole.table, *table, scan_path, weigh))
                continue;
            walk.top_down(scan_path, [&](DirectoryWalk::Directory& dir) {
                if (canceled())
                    return false;
                const std::ptrdiff_t depth = std::count(dir.path.begin() + static_cast<std::ptrdiff_t>(scan_path.size()),
                                                        dir.path.end(), '\\');
                if (depth > kMaxDepth) {
                    dir.subdirs.clear();
                    return true;
                }
                dir.subdirs.erase(std::remove_if(dir.subdirs.begin(), dir.subdirs.end(),
                                                 [](const DirEntry& d) { return is_excluded_dir(d.name); }),
                                  dir.subdirs.end());
                for (const DirEntry& file : dir.files) {
                    if (!file.stat_ok)
                        continue;
                    const Candidate c{dir.path,  file.name,
                                      file.size, file.mtime,
                                      file.content_remote, file.identity_known ? std::optional(file.identity) : std::nullopt};
                    if (!weigh(c, [this](const std::string& path) { return bytes_here(path); }))
                        return false;
                }
                return true;
            });
        }
    }

    // Stable: files of equal size stay in the order they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const LargeFileEntry& a, const LargeFileEntry& b) { return a.size_mb > b.size_mb; });
    if (found.size() > kMaxEntries)
        found.resize(kMaxEntries);

    ScanSummary summary;
    summary.size_mb = total_mb;
    summary.count = count;
    summary.files = std::move(found);
    return summary;
}

}  // namespace sorvane
