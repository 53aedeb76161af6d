#pragma once

#include "FileTime.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace sorvane {

// Local wall-clock times, compared the way a person reads a clock: as dates
// and times with no zone attached. Around a daylight-saving change two such
// times can differ from the real elapsed time by an hour; that is intended,
// the 30-day rule of the downloads category is stated in local time.
namespace WallClock {

// The moment a clock reading stands for.
FileTime from_time_point(std::chrono::system_clock::time_point moment);

// The local date and time of a moment as seconds (and nanoseconds) since
// 1970-01-01 00:00 on a zone-less time line. nullopt when the system cannot
// convert it (the Windows runtime knows only 1970 to 3000).
std::optional<FileTime> local_naive(FileTime utc);

// The local time of a moment as "%Y-%m-%d %H:%M:%S"; nullopt when it cannot
// be converted.
std::optional<std::string> format_local(FileTime utc);

constexpr std::int64_t kSecondsPerDay = 86400;

}  // namespace WallClock

}  // namespace sorvane
