#pragma once

#include "PlatformServices.h"

#include <string>

#include <windows.h>

namespace sorvane::win32 {

// DISK_SPACE_INFORMATION of fileapi.h (Windows 10 1709 on), which not every
// SDK declares. "Actual" counts are the volume's own; "Caller" counts are
// cut down to the caller's disk quota.
struct DiskSpaceInformation {
    ULONGLONG ActualTotalAllocationUnits;
    ULONGLONG ActualAvailableAllocationUnits;
    ULONGLONG ActualPoolUnavailableAllocationUnits;
    ULONGLONG CallerTotalAllocationUnits;
    ULONGLONG CallerAvailableAllocationUnits;
    ULONGLONG CallerPoolUnavailableAllocationUnits;
    ULONGLONG UsedAllocationUnits;
    ULONGLONG TotalReservedAllocationUnits;
    ULONGLONG VolumeStorageReserveAllocationUnits;
    ULONGLONG AvailableCommittedAllocationUnits;
    ULONGLONG PoolAvailableAllocationUnits;
    DWORD SectorsPerAllocationUnit;
    DWORD BytesPerSector;
};

// The size of a volume and its free space, whatever the caller's quota:
// the dashboard shows the volume. GetDiskSpaceInformationW tells both where
// the system has it; before Windows 10 1709 (and under Wine) only
// GetDiskFreeSpaceExW is left, whose total is the caller's quota where
// quotas are enforced (its free count is the volume's).
class Win32DiskSpace {
public:
    // `root` is a drive root ("C:\") or a folder path ending in a backslash;
    // `shown` names it in errors.
    static Result<DiskUsage> query(const std::wstring& root, const std::string& shown);
    // The volume's figures from what GetDiskSpaceInformationW reports.
    static DiskUsage usage_of(const DiskSpaceInformation& info);
};

}  // namespace sorvane::win32
