#include "DiskCleaner.h"

namespace sorvane {

ScanResult DiskCleaner::scan_category(const std::string& key, const std::string& drive_letter,
                                      const ProgressCallback& callback)
{
    if (key == "temp")
        return scan_temp_files(drive_letter);
    if (key == "prefetch")
        return scan_prefetch();
    if (key == "recycle_bin")
        return scan_recycle_bin();
    if (key == "downloads")
        return scan_downloads();
    if (key == "thumbnails")
        return scan_thumbnails();
    if (key == "windows_logs")
        return scan_windows_logs();
    if (key == "browser_cache")
        return scan_browser_cache();
    if (key == "system_cache")
        return scan_system_cache();
    if (key == "old_updates")
        return scan_old_updates();
    if (key == "large_files")
        return find_large_files(drive_letter, callback);  // a cancel of the run holds
    if (key == "duplicate_files")
        return scan_duplicate_files(drive_letter);
    if (key == "empty_folders")
        return scan_empty_folders();
    if (key == "software_cache")
        return scan_software_cache();
    if (key == "memory_dumps")
        return scan_memory_dumps();
    return ScanSummary{};
}

}  // namespace sorvane
