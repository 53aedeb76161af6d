/*
 * Checks that file dates far from today are judged and shown correctly, from the year 1000 to one
 * beyond any calendar. The fixture drive is placed on a file system that can hold such dates, and
 * the date of each dated file is read back through the system's own call before the cleaner sees
 * it. One test scans and cleans old downloads, the other lists large files, both against a clock
 * fixed at kNowSeconds. The expected rows differ between Windows and other systems.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr const char* kDownloads = "C:\\Users\\me\\Downloads";
constexpr std::int64_t kNowSeconds = 1721476800LL;  // 2024-07-20 12:00:00 UTC
constexpr std::int64_t kDaySeconds = 86400;
// One byte over 100 MiB.
constexpr std::uint64_t kBig = 104857600 + 1;  // just above the large-file threshold

// Dates at midday UTC, so that the local day is the same in every zone.
constexpr FileTime k1000{-30594542400LL, 0};       // 1000-07-01 12:00
// Before 1601, where Windows file times begin, so the Windows rows leave it out.
constexpr FileTime k1600{-11660328000LL, 0};       // 1600-07-01 12:00
constexpr FileTime k1601{-11628792000LL, 0};       // 1601-07-01 12:00
// Seconds before 1970 are negative.
constexpr FileTime k1969{-15854400LL, 0};          // 1969-07-01 12:00
// Midnight plus twelve hours. It lies just past April 2262, where a signed 64-bit count of
// nanoseconds since 1970 ends.
constexpr FileTime k2263{9246182400LL + 43200, 0}; // 2263-01-01 12:00
constexpr FileTime k2300{10429473600LL, 0};        // 2300-07-01 12:00
constexpr FileTime k30000{884557108800LL, 0};      // 30000-07-01 12:00
constexpr FileTime kAgesAway{1LL << 61, 0};        // no calendar here holds its year

std::filesystem::path far_dates_base()
{
    // tmpfs holds any date; ext4, often the temporary folder's, only 1901..2446.
    // Under Wine the host's own tmpfs is reached through drive Z:.
#ifdef _WIN32
    const char* const tmpfs = "Z:\\dev\\shm";
#else
    const char* const tmpfs = "/dev/shm";
#endif
    std::error_code ec;
    // The error_code overload does not throw, so a missing or unreadable folder leads to the
    // temporary folder.
    if (std::filesystem::is_directory(tmpfs, ec))
        return tmpfs;
    return std::filesystem::temp_directory_path();
}

// Whether the file system kept a date, read past the code under test.
bool kept_date(const std::filesystem::path& native, FileTime when)
{
#ifdef _WIN32
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(native.wstring().c_str(), GetFileExInfoStandard, &data))
        return false;
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Windows counts 100 ns ticks from 1601, which is 11644473600 seconds before 1970. For k1969
    // that gives 11628619200 seconds, or 116286192000000000 ticks. A date before 1601 would wrap
    // around in the unsigned cast, so it must not be passed here.
    const std::uint64_t expected = static_cast<std::uint64_t>(when.seconds + 11644473600LL) * 10000000ULL +
                                   static_cast<std::uint64_t>(when.nanoseconds / 100);
    return ticks == expected;
#else
    // Seconds and nanoseconds must match exactly; a date that was clamped or rounded counts as not
    // kept.
    struct stat st {};
    return ::stat(native.c_str(), &st) == 0 && st.st_mtim.tv_sec == when.seconds &&
           st.st_mtim.tv_nsec == when.nanoseconds;
#endif
}

// Supplies a drive on a suitable file system and one cleaner per test, made on first use.
class FarDatesTest : public ::testing::Test {
protected:
    FarDatesTest() : d(far_dates_base()) {}

    void SetUp() override
    {
#ifndef _WIN32
        // Tries the year 1000 before the test body runs, so an unsuitable file system skips the
        // test instead of failing it. The probe stays on the drive, but it is outside Downloads
        // and too small for the large-file list.
        d.file("C:\\probe", 1);
        d.set_mtime("C:\\probe", k1000);
        if (!kept_date(d.native("C:\\probe"), k1000))
            GTEST_SKIP() << "no file system at hand holds the year 1000";
#endif
    }

    // Dates a file with `when`, and checks that the file system kept it.
    ::testing::AssertionResult dated(const std::string& path, FileTime when, std::uint64_t size = 1)
    {
        d.file(path, size);
        // Set after the file is written, as writing would replace the date.
        d.set_mtime(path, when);
        if (!kept_date(d.native(path), when))
            return ::testing::AssertionFailure() << path << ": the file system did not keep its date";
        return ::testing::AssertionSuccess();
    }

    DiskCleaner& cleaner()
    {
        if (!cleaner_) {
            cleaner_ = std::make_unique<DiskCleaner>(d.fake);
            // A fixed now keeps the age of each file the same whenever the test runs.
            cleaner_->set_clock([] { return std::chrono::system_clock::from_time_t(kNowSeconds); });
        }
        return *cleaner_;
    }

    FixtureDrive d;

private:
    // Declared after d and so destroyed before it, since the cleaner works on d.fake.
    std::unique_ptr<DiskCleaner> cleaner_;
};

}  // namespace

TEST_F(FarDatesTest, OnlyFilesReallyOlderThanThirtyDaysAreOldDownloads)
{
    // The sizes are distinct powers of two, so the byte total shows exactly which files were
    // counted, not just how many.
    struct Case { const char* name; FileTime mtime; std::uint64_t size; bool old; };
    const Case cases[] = {
        {"last-month.zip", {kNowSeconds - 45 * kDaySeconds, 0}, 1, true},
        {"yesterday.zip", {kNowSeconds - kDaySeconds, 0}, 2, false},
        {"2263.zip", k2263, 4, false},   // future dates are never old
        {"2300.zip", k2300, 8, false},
        {"30000.zip", k30000, 16, false},
#ifdef _WIN32
        // The runtime shows no local time before 1970: such a date is
        // unknown here, and an unknown date is never old.
        {"1601.zip", k1601, 32, false},
        {"1969.zip", k1969, 64, false},
#else
        {"1000.zip", k1000, 32, true},
        {"1600.zip", k1600, 64, true},
        {"1969.zip", k1969, 128, true},
        {"ages-away.zip", kAgesAway, 256, false},
#endif
    };
    // Summed from the table, so the platform rows set the expectation: 1 file of 1 byte on
    // Windows, elsewhere 4 files of 1 + 32 + 64 + 128 = 225 bytes.
    std::int64_t old_count = 0;
    std::uint64_t old_bytes = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(dated(std::string(kDownloads) + "\\" + c.name, c.mtime, c.size));
        if (c.old) {
            ++old_count;
            old_bytes += c.size;
        }
    }

    // The scan comes first, because the clean removes the files it counts.
    EXPECT_TRUE(measured(cleaner().scan_downloads(), old_count, old_bytes));
    EXPECT_TRUE(cleaned(cleaner().clean_downloads(), old_count, old_bytes));
    for (const Case& c : cases)
        EXPECT_EQ(d.exists(std::string(kDownloads) + "\\" + c.name), !c.old) << c.name;
}

TEST_F(FarDatesTest, TheLargeFileListShowsEachDateOrSaysItIsUnknown)
{
    struct Case { const char* name; FileTime mtime; std::string shown_day; };
    const std::string unknown = LargeFileEntry::kUnknownTime;
    const Case cases[] = {
        {"2263.bin", k2263, "2263-01-01"},
        {"2300.bin", k2300, "2300-07-01"},
#ifdef _WIN32
        {"1601.bin", k1601, unknown},
        {"30000.bin", k30000, unknown},
#else
        {"1000.bin", k1000, "1000-07-01"},
        {"1600.bin", k1600, "1600-07-01"},
        {"30000.bin", k30000, "30000-07-01"},
        {"ages-away.bin", kAgesAway, unknown},
#endif
    };
    for (const Case& c : cases)
        ASSERT_TRUE(dated(std::string("C:\\Users\\me\\") + c.name, c.mtime, kBig));

    const ScanSummary s = cleaner().scan_large_files("");
    // A file with an unknown date must still be listed.
    ASSERT_EQ(s.files.size(), std::size(cases));
    for (const Case& c : cases) {
        // Looked up by name, so the test does not depend on the order of the list.
        const auto it = std::find_if(s.files.begin(), s.files.end(),
                                     [&](const LargeFileEntry& e) { return e.name == c.name; });
        ASSERT_NE(it, s.files.end()) << c.name;
        // An unknown date must match the whole text. Otherwise the day and the space after it are
        // compared, 11 characters for 2263-01-01 and 12 for 30000-07-01; the time of day depends
        // on the local zone and is left out.
        if (c.shown_day == unknown)
            EXPECT_EQ(it->modified, unknown) << c.name;
        else
            EXPECT_EQ(it->modified.substr(0, c.shown_day.size() + 1), c.shown_day + " ") << c.name;
    }
}
