/*
 * Turns clock moments and UTC file times into local calendar readings. Both local conversions go
 * through one range-checked call to local_time(), so a moment the system cannot convert comes back
 * as nullopt; one then rebuilds a plain second count from the calendar fields, the other prints
 * them.
 */
#include "WallClock.h"

#include "LocalTime.h"

#include <ctime>

namespace sorvane {
namespace WallClock {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and the result is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::tm> local_tm(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    if (static_cast<std::int64_t>(t) != seconds)
        return std::nullopt;  // beyond what time_t holds here
    return local_time(t);
}

}  // namespace

FileTime from_time_point(std::chrono::system_clock::time_point moment)
{
    using namespace std::chrono;
    const auto since_epoch = moment.time_since_epoch();
    // floor rounds down before 1970 too: -0.5 s gives -1 and 500000000 ns, keeping nanoseconds
    // non-negative.
    const auto whole = floor<seconds>(since_epoch);
    return FileTime{static_cast<std::int64_t>(whole.count()),
                    static_cast<std::int32_t>(duration_cast<nanoseconds>(since_epoch - whole).count())};
}

std::optional<FileTime> local_naive(FileTime utc)
{
    const auto tm = local_tm(utc.seconds);
    if (!tm)
        return std::nullopt;
    const std::int64_t days = days_from_civil(static_cast<std::int64_t>(tm->tm_year) + 1900,
                                              static_cast<unsigned>(tm->tm_mon + 1),
                                              static_cast<unsigned>(tm->tm_mday));
    const std::int64_t secs = days * kSecondsPerDay + tm->tm_hour * 3600LL + tm->tm_min * 60LL + tm->tm_sec;
    return FileTime{secs, utc.nanoseconds};
}

std::optional<std::string> format_local(FileTime utc)
{
    const auto tm = local_tm(utc.seconds);
    if (!tm)
        return std::nullopt;
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &*tm);
    // strftime returns 0 when the text does not fit, and buf is then unspecified.
    if (n == 0)
        return std::nullopt;
    return std::string(buf, n);
}

}  // namespace WallClock
}  // namespace sorvane
