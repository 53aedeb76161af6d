#pragma once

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

// Nanoseconds since 1970-01-01 UTC.
std::int64_t to_ns(std::chrono::system_clock::time_point moment);

// The local date and time of a moment as nanoseconds since 1970-01-01 00:00
// on a zone-less time line. nullopt when the system cannot convert it.
std::optional<std::int64_t> local_naive_ns(std::int64_t utc_ns);

// The local time of a moment as "%Y-%m-%d %H:%M:%S"; nullopt when it cannot
// be converted.
std::optional<std::string> format_local(std::int64_t utc_ns);

constexpr std::int64_t kNsPerSecond = 1000000000LL;
constexpr std::int64_t kNsPerDay = 86400LL * kNsPerSecond;

}  // namespace WallClock

}  // namespace sorvane
