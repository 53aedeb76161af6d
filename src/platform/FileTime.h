#pragma once

#include <cstdint>

namespace sorvane {

// A moment as whole seconds since 1970-01-01 00:00 UTC plus the nanoseconds
// past that second. Nanoseconds alone in 64 bits end in 1677 and 2262, while
// file systems hold dates far beyond (NTFS up to the year 30828, ext4 and
// friends further still): every date a file can carry fits here unchanged.
struct FileTime {
    std::int64_t seconds = 0;      // rounded down: 1969-12-31 23:59:59.5 is {-1, 500000000}
    std::int32_t nanoseconds = 0;  // 0 .. 999999999

    static constexpr std::int32_t kNsPerSecond = 1000000000;

    // From nanoseconds since 1970, which always fit (the other way need not).
    static constexpr FileTime from_ns(std::int64_t ns)
    {
        std::int64_t s = ns / kNsPerSecond;
        std::int64_t rest = ns % kNsPerSecond;
        if (rest < 0) {
            rest += kNsPerSecond;
            --s;
        }
        return FileTime{s, static_cast<std::int32_t>(rest)};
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
};

}  // namespace sorvane
