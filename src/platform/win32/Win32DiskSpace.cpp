/*
 * Reports the size, free and used bytes of a volume. The query first tries a function looked up at
 * run time, whose allocation-unit counts are converted to bytes, and turns to GetDiskFreeSpaceExW
 * when that function is absent, fails or reports a zero unit size. Only a failure of the second
 * call reaches the caller as an error.
 */
#include "Win32DiskSpace.h"

#include "Win32Error.h"

namespace sorvane::win32 {

namespace {

using GetDiskSpaceInformationFn = HRESULT(WINAPI*)(LPCWSTR, DiskSpaceInformation*);

// Looked up once: the function exists from Windows 10 1709 on.
GetDiskSpaceInformationFn disk_space_information()
{
    // A null result is remembered too, so an older system is searched only once.
    static const GetDiskSpaceInformationFn fn = [] {
        for (const wchar_t* module : {L"kernel32.dll", L"kernelbase.dll"}) {
            if (HMODULE m = GetModuleHandleW(module)) {
                if (FARPROC p = GetProcAddress(m, "GetDiskSpaceInformationW"))
                    return reinterpret_cast<GetDiskSpaceInformationFn>(reinterpret_cast<void*>(p));
            }
        }
        return GetDiskSpaceInformationFn{};
    }();
    return fn;
}

}  // namespace

DiskUsage Win32DiskSpace::usage_of(const DiskSpaceInformation& info)
{
    // Widened before multiplying, so the product is not cut to 32 bits; 8 sectors of 512 bytes
    // give 4096.
    const std::uint64_t unit = static_cast<std::uint64_t>(info.SectorsPerAllocationUnit) * info.BytesPerSector;
    DiskUsage usage;
    usage.total = info.ActualTotalAllocationUnits * unit;
    usage.free = info.ActualAvailableAllocationUnits * unit;
    // The counts are unsigned, so a free count above the total would wrap without this test.
    usage.used = usage.total >= usage.free ? usage.total - usage.free : 0;
    return usage;
}

Result<DiskUsage> Win32DiskSpace::query(const std::wstring& root, const std::string& shown)
{
    if (const auto fn = disk_space_information()) {
        DiskSpaceInformation info{};
        if (SUCCEEDED(fn(root.c_str(), &info)) && info.SectorsPerAllocationUnit && info.BytesPerSector)
            return usage_of(info);
    }
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ULARGE_INTEGER total_free{};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &total_free))
        return last_error(shown);
    DiskUsage usage;
    // Under a quota the total can be less than the volume's free space; the
    // volume is at least that large.
    usage.free = total_free.QuadPart;
    // With a quota of 10 GB and 50 GB free on the volume, total becomes 50 GB and used 0.
    usage.total = total.QuadPart >= usage.free ? total.QuadPart : usage.free;
    usage.used = usage.total - usage.free;
    return usage;
}

}  // namespace sorvane::win32
