#include "DiskCleaner.h"

#include "DuplicateFinder.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

namespace sorvane {

ScanResult DiskCleaner::scan_duplicate_files(const std::string& drive_letter)
{
    // A cancel meant for an earlier scan must not stop this one.
    scan_canceled_.store(false);
    const std::string drive = drive_letter.empty() ? current_drive_ : drive_letter;

    // The system drive's own folders hold many identical files that are not
    // the user's to weed out: there only the user's folder is searched.
    std::vector<std::string> roots;
    DuplicateFinder::Options options;
    if (is_system_drive(drive)) {
        // Where the profile really lies, as every other category finds it.
        const auto home = resolve_directory(platform_.home_directory());
        if (!home)
            return ScanSummary{};
        roots.push_back(*home);
        options.excluded.push_back(WindowsPath::join(*home, "AppData"));
    } else {
        roots.push_back(drive);
        options.excluded.push_back(WindowsPath::join(drive, "$Recycle.Bin"));
        options.excluded.push_back(WindowsPath::join(drive, "System Volume Information"));
    }

    if (duplicate_progress_) {
        options.progress = [this](const DuplicateFinder::Progress& p) {
            duplicate_progress_(p.files, p.candidates, p.stage == DuplicateFinder::Progress::Stage::EdgesCompared);
        };
    }
    DuplicateFinder finder(platform_, options, [this] { return scan_canceled_.load(); });
    DuplicateFinder::Outcome found = finder.find(roots);
    ScanSummary summary;
    summary.count = found.redundant_count();
    summary.size_mb = bytes_to_mib(found.redundant_bytes());
    summary.duplicate_groups = std::move(found.groups);
    // The items of the category are the redundant copies: each group's
    // copies after its first, which add up to the figures above.
    for (const DuplicateGroup& group : summary.duplicate_groups) {
        for (std::size_t i = 1; i < group.files.size(); ++i)
            emit_item(ScanItem{group.files[i].path, group.size, group.files[i].found.mtime, false});
    }
    return summary;
}

}  // namespace sorvane
