#include "EngineTestHelpers.h"
#include "ScopedTimeZone.h"
#include "WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace sorvane;
using namespace sorvane::testing;

TEST(WallClockTest, NanosecondsOfATimePoint)
{
    EXPECT_EQ(WallClock::to_ns(moment_ns(0)), 0);
    EXPECT_EQ(WallClock::to_ns(moment_ns(1721476800LL * kSecond)), 1721476800LL * kSecond);
}

#ifndef _WIN32
TEST(WallClockTest, LocalDatesLieOnAZoneLessTimeLine)
{
    struct Case { std::int64_t utc_ns; const char* text; };
    const Case cases[] = {
        {0, "1970-01-01 00:00:00"},
        {-1, "1969-12-31 23:59:59"},  // before 1970: the fraction stays positive
        {951782400LL * kSecond + 5, "2000-02-29 00:00:00"},
        {1709164800LL * kSecond, "2024-02-29 00:00:00"},
        {4102444800LL * kSecond, "2100-01-01 00:00:00"},
        {-2208988800LL * kSecond, "1900-01-01 00:00:00"},
        {1700000000LL * kSecond + 999999999, "2023-11-14 22:13:20"},
    };
    {
        ScopedTimeZone utc("UTC0");
        for (const Case& c : cases) {
            EXPECT_EQ(WallClock::local_naive_ns(c.utc_ns), c.utc_ns) << c.text;
            EXPECT_EQ(WallClock::format_local(c.utc_ns).value_or("?"), c.text);
        }
    }
    {
        ScopedTimeZone tokyo("JST-9");
        const std::int64_t nine_hours = 9 * 3600 * kSecond;
        for (const Case& c : cases)
            EXPECT_EQ(WallClock::local_naive_ns(c.utc_ns), c.utc_ns + nine_hours) << c.text;
        EXPECT_EQ(WallClock::format_local(0).value_or("?"), "1970-01-01 09:00:00");
    }
}
#endif
