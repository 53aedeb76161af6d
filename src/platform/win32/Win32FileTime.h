#pragma once

#include "FileTime.h"

#include <cstdint>

#include <windows.h>

namespace sorvane::win32 {

// Every FILETIME (up to the year 30828, and the values beyond that no valid
// date uses) fits: whole seconds first, so nothing is multiplied out of range.
// The one conversion for listings and open files alike, so that the time of
// an unchanged file read either way compares equal.
inline FileTime filetime_to_file_time(const FILETIME& ft)
{
    constexpr std::int64_t kUnixEpochSeconds = 11644473600LL;  // 1970-01-01 as seconds since 1601
    constexpr std::uint64_t kTicksPerSecond = 10000000;        // FILETIME counts 100 ns ticks
    const std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    FileTime t;
    t.seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) - kUnixEpochSeconds;
    t.nanoseconds = static_cast<std::int32_t>(ticks % kTicksPerSecond) * 100;
    return t;
}

}  // namespace sorvane::win32
