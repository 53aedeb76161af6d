#include "DiskCleaner.h"

#include "DirectoryWalk.h"
#include "SizeFormat.h"
#include "WallClock.h"
#include "WindowsPath.h"

#include <algorithm>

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

const char* const kScanFolders[] = {"Users", "Downloads", "Documents"};

constexpr std::ptrdiff_t kMaxDepth = 5;
constexpr double kThresholdMb = 100.0;
constexpr std::int64_t kProgressPeriod = 10;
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

    for (const std::string& drive : drives) {
        if (canceled())
            break;
        for (const char* folder : kScanFolders) {
            if (canceled())
                break;
            const std::string scan_path = WindowsPath::join(drive, folder);
            if (!is_directory(scan_path))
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
                    if (canceled())
                        return false;
                    if (has_excluded_ending(file.name) || !file.stat_ok)
                        continue;
                    // Never more than its length: a file that is no larger
                    // is not asked how much of it lies here.
                    if (!(bytes_to_mib(file.size) > kThresholdMb))
                        continue;
                    const std::string path = WindowsPath::join(dir.path, file.name);
                    const std::uint64_t bytes = file.content_remote ? bytes_here(path) : file.size;
                    const double size_mb = bytes_to_mib(bytes);
                    if (!(size_mb > kThresholdMb))
                        continue;
                    LargeFileEntry entry;
                    entry.path = path;
                    entry.size_mb = size_mb;
                    entry.content_remote = file.content_remote;
                    // A date the system cannot show is said to be unknown: any
                    // other date in its place would be a false one.
                    entry.modified = WallClock::format_local(file.mtime).value_or(LargeFileEntry::kUnknownTime);
                    entry.name = file.name;
                    entry.drive = drive;
                    emit_item(ScanItem{path, bytes, file.mtime, false, file.identity});
                    found.push_back(std::move(entry));
                    total_mb += size_mb;
                    ++count;
                    if (callback && count % kProgressPeriod == 0)
                        callback(count, total_mb);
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
