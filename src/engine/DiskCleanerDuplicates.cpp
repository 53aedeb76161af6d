#include "DiskCleaner.h"

#include "DuplicateSelection.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

#include <algorithm>

namespace sorvane {

namespace {

// Folders at a drive root that belong to the system, to programs or to the
// bins, on whatever drive they lie: the copies there are not the user's to
// weed out (keeping the oldest of a runtime library that programs share
// breaks the others), and a copy in a bin is deleted already.
const char* const kSystemRootFolders[] = {
    "Windows",      "Windows.old", "Program Files",             "Program Files (x86)", "ProgramData",
    "$Recycle.Bin", "RECYCLER",    "RECYCLED",                  "Recovery",            "System Volume Information",
    "$WINDOWS.~BT", "$Windows.~WS", "$WinREAgent",             "Config.Msi",          "PerfLogs",
};

// Every program's settings and data, in every profile and wherever a copy
// of a profile lies.
const char* const kProgramDataFolderName = "AppData";

// "c:\Users\me" -> "C:\".
std::string drive_root_of(const std::string& path)
{
    if (!WindowsPath::is_absolute(path))
        return {};
    return WindowsPath::with_trailing_backslash(path.substr(0, 2));
}

bool lies_in(const std::string& lower_path, const std::string& lower_folder)
{
    return lower_path.size() > lower_folder.size() && lower_path.compare(0, lower_folder.size(), lower_folder) == 0 &&
           (lower_folder.back() == '\\' || lower_path[lower_folder.size()] == '\\');
}

std::string parent_of(const std::string& path)
{
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::vector<std::string> DiskCleaner::duplicate_search_exclusions(const std::vector<std::string>& roots)
{
    std::vector<std::string> excluded;
    const auto add = [&excluded](const std::string& path) {
        if (!path.empty() && std::find(excluded.begin(), excluded.end(), path) == excluded.end())
            excluded.push_back(path);
    };
    for (const std::string& root : roots) {
        const std::string drive = drive_root_of(root);
        for (const char* name : kSystemRootFolders)
            add(WindowsPath::join(drive, name));
    }
    // The bins where the platform keeps them, as named and where they really
    // lie: the search walks resolved folders.
    for (const std::string& bin : platform_.recycle_bin_folders()) {
        const std::string named = WindowsPath::normalize_absolute(bin);
        add(named);
        if (auto real = platform_.resolve_location(named))
            add(WindowsPath::normalize_absolute(*real));
    }
    return excluded;
}

void DiskCleaner::mark_copy_places(std::vector<DuplicateGroup>& groups)
{
    // The age of a file does not count: a copy in Downloads that is young
    // today goes with a clean a few weeks from now.
    std::vector<CleanedLocation> places = cleaned_locations(false);
    for (CleanedLocation& p : places)
        p.path = WindowsPath::ascii_lower(p.path);
    const PreciousFolders precious = precious_folders();
    for (DuplicateGroup& group : groups) {
        for (DuplicateCopy& copy : group.files) {
            const std::string lower = WindowsPath::ascii_lower(copy.path);
            DirEntry entry;
            entry.name = copy.path.substr(copy.path.find_last_of('\\') + 1);
            entry.stat_ok = true;
            entry.size = copy.found.size;
            entry.mtime = copy.found.mtime;
            for (const CleanedLocation& p : places) {
                const bool there = p.reach == CleanedLocation::Reach::Item    ? lower == p.path
                                   : p.reach == CleanedLocation::Reach::Entries ? parent_of(lower) == p.path
                                                                                : lies_in(lower, p.path);
                if (there && (!p.takes || p.takes(entry))) {
                    copy.cleaned_by = p.key;
                    break;
                }
            }
            const auto found = precious.find(copy.path);
            copy.in_user_folder =
                found && found->holds.empty() && found->kind == PreciousFolders::Kind::KnownUserFolder;
        }
    }
}

std::vector<std::string> DiskCleaner::duplicate_search_roots(const std::string& drive)
{
    // The system drive's own folders hold many identical files that are not
    // the user's to weed out: there only the user's folder is searched,
    // where the profile really lies, as every other category finds it.
    if (!is_system_drive(drive))
        return {drive};
    if (const auto home = resolve_directory(platform_.home_directory()))
        return {*home};
    return {};
}

DuplicateFinder::Outcome DiskCleaner::find_duplicates(const std::vector<std::string>& roots, std::uint64_t min_size)
{
    DuplicateFinder::Options options;
    options.min_size = min_size;
    options.excluded = duplicate_search_exclusions(roots);
    options.excluded_names.push_back(kProgramDataFolderName);
    if (duplicate_progress_) {
        options.progress = [this](const DuplicateFinder::Progress& p) {
            duplicate_progress_(p.files, p.candidates, p.stage == DuplicateFinder::Progress::Stage::EdgesCompared);
        };
    }
    if (duplicate_listing_sink_) {
        options.drive_listing = [this](const DuplicateFinder::DriveListing& d) {
            duplicate_listing_sink_(d.drive, d.from_table, d.walk_reason);
        };
    }
    options.cancel_flag = &scan_canceled_;
    DuplicateFinder finder(platform_, options, [this] { return scan_canceled_.load(); });
    DuplicateFinder::Outcome found = finder.find(roots);
    mark_copy_places(found.groups);
    return found;
}

bool DiskCleaner::duplicate_search_leaves(const std::string& path)
{
    const std::string normalized = WindowsPath::normalize_absolute(path);
    if (normalized.empty())
        return false;
    const std::string lower = WindowsPath::ascii_lower(normalized);
    for (const std::string& excluded : duplicate_search_exclusions({normalized})) {
        const std::string folder = WindowsPath::ascii_lower(excluded);
        if (lower == folder || lies_in(lower, folder))
            return true;
    }
    const std::string program_data = WindowsPath::ascii_lower(kProgramDataFolderName);
    for (std::string rest = lower; !rest.empty(); rest = parent_of(rest)) {
        if (rest.substr(rest.find_last_of('\\') + 1) == program_data)
            return true;
    }
    return false;
}

ScanResult DiskCleaner::scan_duplicate_files(const std::string& drive_letter)
{
    const std::string drive = drive_letter.empty() ? current_drive_ : drive_letter;
    const std::vector<std::string> roots = duplicate_search_roots(drive);
    if (roots.empty())
        return ScanSummary{};
    DuplicateFinder::Outcome found = find_duplicates(roots);
    ScanSummary summary;
    summary.count = found.redundant_count();
    summary.size_mb = bytes_to_mib(found.redundant_bytes());
    summary.duplicate_groups = std::move(found.groups);
    // The items of the category are the redundant copies: in each group
    // every copy but the one the automatic choice keeps, which add up to the
    // figures above.
    for (const DuplicateGroup& group : summary.duplicate_groups) {
        const std::size_t keeper = DuplicateSelection::automatic_keeper(group);
        for (std::size_t i = 0; i < group.files.size(); ++i) {
            if (i != keeper)
                emit_item(ScanItem{group.files[i].path, group.size, group.files[i].found.mtime, false});
        }
    }
    return summary;
}

}  // namespace sorvane
