#pragma once

#include <cstdint>
#include <optional>

namespace sorvane {

// A moment as whole seconds since 1970-01-01 00:00 UTC plus the nanoseconds
// past that second. Nanoseconds alone in 64 bits end in 1677 and 2262, while
// file systems hold dates far beyond (NTFS up to the year 30828, ext4 and
// friends further still): every date a file can carry fits here unchanged.
struct FileTime {
    std::int64_t seconds = 0;      // rounded down: 1969-12-31 23:59:59.5 is {-1, 500000000}
    std::int32_t nanoseconds = 0;  // 0 .. 999999999

    static constexpr std::int32_t kNsPerSecond = 1000000000;
    static constexpr std::int64_t kTicksPerSecond = 10000000;
    static constexpr std::int64_t kSecondsFrom1601 = 11644473600;  // to 1970-01-01

    // From nanoseconds since 1970, which always fit (the other way need not).
    static constexpr FileTime from_ns(std::int64_t ns) { return from_steps(ns, kNsPerSecond, 0); }

    // Windows' own count of a file time: 100 ns steps since 1601-01-01 UTC.
    // In 64 signed bits these reach from the year -27627 to 30828, every date
    // a Windows listing gives; a moment outside is nullopt. Finer than 100 ns
    // is rounded down, so a time from a Windows listing goes there and back
    // unchanged.
    constexpr std::optional<std::int64_t> windows_ticks() const
    {
        constexpr std::int64_t kMost = INT64_MAX / kTicksPerSecond, kLeast = INT64_MIN / kTicksPerSecond;
        if (seconds > kMost - kSecondsFrom1601 || seconds < kLeast - kSecondsFrom1601)
            return std::nullopt;
        const std::int64_t whole = (seconds + kSecondsFrom1601) * kTicksPerSecond;
        const std::int64_t part = nanoseconds / 100;
        if (whole > INT64_MAX - part)
            return std::nullopt;
        return whole + part;
    }
    static constexpr FileTime from_windows_ticks(std::int64_t ticks)
    {
        return from_steps(ticks, kTicksPerSecond, kSecondsFrom1601);
    }

    friend constexpr bool operator==(const FileTime& a, const FileTime& b)
    {
        return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
    }
    friend constexpr bool operator!=(const FileTime& a, const FileTime& b) { return !(a == b); }
    friend constexpr bool operator<(const FileTime& a, const FileTime& b)
    {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
    }
    friend constexpr bool operator>(const FileTime& a, const FileTime& b) { return b < a; }
    friend constexpr bool operator<=(const FileTime& a, const FileTime& b) { return !(b < a); }
    friend constexpr bool operator>=(const FileTime& a, const FileTime& b) { return !(a < b); }

private:
    // `count` steps, `per_second` of them a second, since `epoch` (seconds
    // before 1970): whole seconds rounded down, so the rest is never negative.
    static constexpr FileTime from_steps(std::int64_t count, std::int64_t per_second, std::int64_t epoch)
    {
        std::int64_t s = count / per_second;
        std::int64_t rest = count % per_second;
        if (rest < 0) {
            rest += per_second;
            --s;
        }
        return FileTime{s - epoch, static_cast<std::int32_t>(rest * (kNsPerSecond / per_second))};
    }
};

}  // namespace sorvane
