/*
 * Gives tests repeatable file contents, fixed moments in time and checks on what a scan or a clean
 * reports. The checks return an AssertionResult, so a failing EXPECT_TRUE prints the measured
 * numbers beside the expected ones. Callers state sizes in bytes, and mib turns them into the unit
 * the results use.
 */
#pragma once

#include "CleanerRecords.h"
#include "DiskCleaner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace sorvane::testing {

inline constexpr std::int64_t kSecond = 1000000000LL;

// Deterministic file contents that differ from seed to seed at every
// position, so that any byte compared tells two seeds apart.
inline std::string seeded_bytes(std::size_t size, unsigned seed)
{
    std::string out(size, '\0');
    // Unsigned arithmetic wraps, so a large seed is fine. Each byte takes one step of the state,
    // so a longer string begins with the bytes of a shorter one of the same seed.
    std::uint32_t x = 2463534242u ^ (seed * 2654435761u);
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return out;
}
inline constexpr std::int64_t kDay = 86400LL * kSecond;

inline std::chrono::system_clock::time_point moment_ns(std::int64_t ns)
{
    // The cast is explicit because a clock may tick more coarsely than a nanosecond: with 100 ns
    // ticks, 250 ns becomes 200 ns.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(ns)));
}

// A clock that always reads the same moment.
inline DiskCleaner::Clock pinned_clock(std::int64_t ns)
{
    return [ns] { return moment_ns(ns); };
}

inline double mib(std::uint64_t bytes)
{
    // Dividing by a power of two does not round byte counts up to 2^53, so the checks below can
    // compare doubles exactly.
    return static_cast<double>(bytes) / 1048576.0;
}

// A scan that succeeded with exactly these numbers.
inline ::testing::AssertionResult measured(const ScanResult& result, std::int64_t count, std::uint64_t bytes)
{
    // The error has to be handled first, as the numbers are there only when the scan succeeded.
    if (!result.ok())
        return ::testing::AssertionFailure() << "scan failed: " << result.error().text();
    if (result->count != count || result->size_mb != mib(bytes))
        return ::testing::AssertionFailure() << "measured " << result->count << " files, " << result->size_mb
                                             << " MiB; expected " << count << " files, " << mib(bytes) << " MiB";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult cleaned(const CleanSummary& summary, std::int64_t count, std::uint64_t bytes,
                                          std::int64_t failed = 0)
{
    if (summary.cleaned_count != count || summary.cleaned_mb != mib(bytes) || summary.failed != failed)
        return ::testing::AssertionFailure()
               << "cleaned " << summary.cleaned_count << " files, " << summary.cleaned_mb << " MiB, " << summary.failed
               << " failed; expected " << count << ", " << mib(bytes) << " MiB, " << failed << " failed";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult cleaned(const CleanResult& result, std::int64_t count, std::uint64_t bytes,
                                          std::int64_t failed = 0)
{
    // A clean that failed as a whole is reported here; files that failed within a finished clean
    // are counted by the overload above.
    if (!result.ok())
        return ::testing::AssertionFailure() << "clean failed: " << result.error().text();
    return cleaned(*result, count, bytes, failed);
}

}  // namespace sorvane::testing
