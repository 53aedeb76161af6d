// A file time in Windows' own steps (100 ns since 1601) and back: what the
// size tree keeps of every time a listing gives.
#include "FileTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace sorvane;

TEST(FileTime, InWindowsStepsAndBack)
{
    constexpr std::int64_t k1970 = 116444736000000000;  // 1970-01-01 in steps since 1601
    constexpr std::int64_t k30828 = 910692730085;  // the second of the last count 64 bits hold
    const struct Case {
        const char* what;
        FileTime time;
        std::optional<std::int64_t> ticks;
        FileTime back;  // what the steps give again
    } cases[] = {
        {"1970", {0, 0}, k1970, {0, 0}},
        {"a step after", {0, 100}, k1970 + 1, {0, 100}},
        {"finer than a step: rounded down", {0, 199}, k1970 + 1, {0, 100}},
        {"the last step of a second", {5, 999999999}, k1970 + 59999999, {5, 999999900}},
        {"half a second before 1970", {-1, 500000000}, k1970 - 5000000, {-1, 500000000}},
        {"1601, Windows' first", {-11644473600, 0}, 0, {-11644473600, 0}},
        {"before 1601", {-11644473601, 700}, -10000000 + 7, {-11644473601, 700}},
        {"the year 30828, Windows' last", {k30828, 477580700}, INT64_MAX, {k30828, 477580700}},
        {"finer than its last step", {k30828, 477580799}, INT64_MAX, {k30828, 477580700}},
        {"a step later: none", {k30828, 477580800}, std::nullopt, {}},
        {"a second later: none", {k30828 + 1, 0}, std::nullopt, {}},
        {"far beyond", {INT64_MAX, 0}, std::nullopt, {}},
        {"far before", {INT64_MIN, 0}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.time.windows_ticks(), c.ticks) << c.what;
        if (c.ticks)
            EXPECT_EQ(FileTime::from_windows_ticks(*c.ticks), c.back) << c.what;
    }
}
