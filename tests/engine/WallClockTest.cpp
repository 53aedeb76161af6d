/*
 * Checks how FileTime and WallClock hold a moment as whole seconds plus a nanosecond fraction, how
 * such moments compare, and how they become local dates. Where POSIX is available, a
 * ScopedTimeZone fixes the process's time zone around each group of conversions, so the expected
 * text does not depend on the machine. Windows gets a test of its own, built around the dates its
 * runtime refuses. A date that cannot be represented has to come back as an empty result.
 */
#include "EngineTestHelpers.h"
#include "ScopedTimeZone.h"
#include "WallClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

using namespace sorvane;
using namespace sorvane::testing;

TEST(WallClockTest, AClockReadingKeepsItsSecondsAndFraction)
{
    EXPECT_EQ(WallClock::from_time_point(moment_ns(0)), (FileTime{0, 0}));
    EXPECT_EQ(WallClock::from_time_point(moment_ns(1721476800LL * kSecond + 250)), (FileTime{1721476800LL, 250}));
    // One nanosecond before the epoch rounds down to second -1, and the fraction counts forward
    // from there: -1 s + 999999999 ns = -1 ns.
    EXPECT_EQ(WallClock::from_time_point(moment_ns(-1)), (FileTime{-1, 999999999}));
}

TEST(WallClockTest, FileTimesOrderAcrossEveryYear)
{
    // Ascending: nanoseconds weigh only between equal seconds, and dates far
    // beyond 1677..2262 keep their places.
    const FileTime ordered[] = {
        {-30610224000LL, 0},          // 1000-01-01
        {-11676096000LL, 999999999},  // 1600-01-01, end of its first second
        {-1, 999999999},
        {0, 0},
        {0, 1},
        {9246182400LL, 0},            // 2263-01-01
        {10413792000LL, 0},           // 2300-01-01
        {1000000000000LL, 0},         // year 33658
    };
    // Neighbouring pairs are enough because the array ascends. Each pair is tested in both
    // directions, so a comparison that ignored one of the fields would fail on some pair.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(ordered[i], ordered[i + 1]) << i;
        EXPECT_GT(ordered[i + 1], ordered[i]) << i;
        EXPECT_NE(ordered[i], ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
    }
    // Plain integer division would give -1 s and -500000000 ns. Rounding down gives -2 s and
    // +500000000 ns, which is still -1.5 s.
    EXPECT_EQ(FileTime::from_ns(-1500000000LL), (FileTime{-2, 500000000}));
    EXPECT_EQ(FileTime::from_ns(INT64_MAX), (FileTime{9223372036LL, 854775807}));
}

#ifndef _WIN32
TEST(WallClockTest, LocalDatesLieOnAZoneLessTimeLine)
{
    struct Case { FileTime utc; const char* text; };
    const Case cases[] = {
        {{0, 0}, "1970-01-01 00:00:00"},
        {{-1, 999999999}, "1969-12-31 23:59:59"},  // before 1970: the fraction stays positive
        {{951782400LL, 5}, "2000-02-29 00:00:00"},
        {{1709164800LL, 0}, "2024-02-29 00:00:00"},
        {{4102444800LL, 0}, "2100-01-01 00:00:00"},
        {{-2208988800LL, 0}, "1900-01-01 00:00:00"},
        {{1700000000LL, 999999999}, "2023-11-14 22:13:20"},
        // Beyond what nanoseconds in 64 bits reach.
        {{9246182400LL, 0}, "2263-01-01 00:00:00"},
        {{10413792000LL, 123}, "2300-01-01 00:00:00"},
        {{-11676096000LL, 0}, "1600-01-01 00:00:00"},
        {{-30610224000LL, 0}, "1000-01-01 00:00:00"},
    };
    {
        ScopedTimeZone utc("UTC0");
        for (const Case& c : cases) {
            EXPECT_EQ(WallClock::local_naive(c.utc), c.utc) << c.text;
            EXPECT_EQ(WallClock::format_local(c.utc).value_or("?"), c.text);
        }
    }
    {
        // POSIX counts offsets west of Greenwich as positive, so "JST-9" lies nine hours ahead of
        // UTC and local time is UTC plus 32400 seconds.
        ScopedTimeZone tokyo("JST-9");
        for (const Case& c : cases) {
            EXPECT_EQ(WallClock::local_naive(c.utc), (FileTime{c.utc.seconds + 9 * 3600, c.utc.nanoseconds}))
                << c.text;
        }
        EXPECT_EQ(WallClock::format_local(FileTime{0, 0}).value_or("?"), "1970-01-01 09:00:00");
    }
}

TEST(WallClockTest, ADateNoCalendarHereCanHoldIsNoDate)
{
    // Some hundred billion years: the year no longer fits the C library's.
    const FileTime far{INT64_MAX / 2, 0};
    // INT64_MAX / 2 seconds is about 146 billion years, while tm_year is an int that ends near 2.1
    // billion.
    EXPECT_FALSE(WallClock::local_naive(far));
    EXPECT_FALSE(WallClock::format_local(far));
    EXPECT_FALSE(WallClock::format_local(FileTime{INT64_MIN / 2, 0}));
}
#else
TEST(WallClockTest, TheWindowsRuntimeShowsNoDateBefore1970OrAfter3000)
{
    // What the runtime refuses is no date, never a neighbouring one.
    EXPECT_FALSE(WallClock::format_local(FileTime{-86400 * 2, 0}));
    // Two days is more than any zone's offset, so this moment lies before 1970 in local time too.
    EXPECT_FALSE(WallClock::local_naive(FileTime{-86400 * 2, 0}));
    EXPECT_FALSE(WallClock::format_local(FileTime{10000000000000LL, 0}));
    // 2300-07-01 12:00 UTC is the same day in every time zone.
    EXPECT_EQ(WallClock::format_local(FileTime{10429473600LL, 0}).value_or("?").substr(0, 10), "2300-07-01");
}
#endif
