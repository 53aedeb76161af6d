#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "VolumeListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr std::uint64_t kThreshold = 104857600;  // 100 MiB: reported only above it
constexpr std::uint64_t kBig = kThreshold + 1;

// Lists in name order, so that the order in which files are found is known,
// and remembers every folder it was asked to list.
class OrderedPlatform : public FakePlatform {
public:
    // The lock covers only the note of the path and is released before the real listing, so
    // folders can still be read in parallel. The path is noted first, which means that a listing
    // that fails is remembered too.
    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        {
            std::lock_guard<std::mutex> lock(listed_mutex);  // walks list on several threads
            listed.insert(path);
        }
        auto entries = FakePlatform::list_directory(path, with_details);
        // A failed listing has no entries to sort and is passed on as it is.
        if (entries) {
            std::sort(entries->begin(), entries->end(),
                      [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
        }
        return entries;
    }

    // The tests read this without the lock, so they may do so only once the scan has returned.
    std::set<std::string> listed;
    std::mutex listed_mutex;
};

// Every case twice: the drives walked, and the drives listed from their own
// table (read from the same files): the scan must find the same either way.
class LargeFilesTest : public ::testing::TestWithParam<bool> {
protected:
    LargeFilesTest()
    {
        platform.map_drive('C', d.tree.windows_path("C"));
        platform.whole_drive_from_disk = from_table();
    }
    static bool from_table() { return GetParam(); }

    void add_drive(char letter)
    {
        d.add_drive(letter);
        platform.map_drive(letter, d.tree.windows_path(std::string(1, letter)));
    }

    // Creates the cleaner on first use, after the test has prepared the drives, and then hands out
    // the same one. A progress callback can therefore call cleaner().cancel_scan() and reach the
    // scan that is running.
    DiskCleaner& cleaner()
    {
        if (!cleaner_)
            cleaner_ = std::make_unique<DiskCleaner>(platform);
        return *cleaner_;
    }

    // Sorts the paths by name, which discards the order by size. Use it where only the set of
    // reported files matters.
    std::vector<std::string> reported_paths(const ScanSummary& s)
    {
        std::vector<std::string> out;
        for (const LargeFileEntry& e : s.files)
            out.push_back(e.path);
        std::sort(out.begin(), out.end());
        return out;
    }

    FixtureDrive d;
    OrderedPlatform platform;

private:
    // Declared after `platform`, so it is destroyed first and never outlives the platform it was
    // built on.
    std::unique_ptr<DiskCleaner> cleaner_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Listing, LargeFilesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Table" : "Walk"; });

TEST_P(LargeFilesTest, ReportsStrictlyAboveOneHundredMiBWithEveryField)
{
    d.file("C:\\Users\\me\\exactly-100MiB.bin", kThreshold);
    d.file("C:\\Users\\me\\one-byte-more.bin", kThreshold + 1);
    d.file("C:\\Users\\me\\small.bin", 4096);
    d.file("C:\\Users\\me\\unreadable.bin", 2 * kThreshold);
    platform.size_unreadable.insert("C:\\Users\\me\\unreadable.bin");
    const std::int64_t mtime = 1700000000LL * kSecond;  // 2023-11-14 22:13:20 UTC
    d.set_mtime_ns("C:\\Users\\me\\one-byte-more.bin", mtime);

    int callbacks = 0;
    const ScanSummary s = cleaner().scan_large_files("", [&](std::int64_t, double) { ++callbacks; });
    EXPECT_EQ(callbacks, 0);  // fewer than ten finds
    // A size the listing could not read is not guessed at; the drive's table
    // holds every size.
    EXPECT_EQ(s.count, from_table() ? 2 : 1);
    EXPECT_EQ(s.size_mb, mib(kThreshold + 1) + (from_table() ? mib(2 * kThreshold) : 0.0));
    ASSERT_EQ(s.files.size(), from_table() ? 2u : 1u);
    const LargeFileEntry& e = s.files.back();
    EXPECT_EQ(e.path, "C:\\Users\\me\\one-byte-more.bin");
    EXPECT_EQ(e.name, "one-byte-more.bin");
    EXPECT_EQ(e.drive, "C:\\");
    EXPECT_EQ(e.size_mb, mib(kThreshold + 1));
    const std::time_t t = 1700000000;
    char expected[32];
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", std::localtime(&t));
    EXPECT_EQ(e.modified, expected);
}

// A placeholder of a file kept in the cloud shows the length of its content
// there: the list counts what lies on this disk instead, and says so. The
// length alone never makes it large.
TEST_P(LargeFilesTest, AFileInTheCloudCountsThePartOnThisDisk)
{
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    const std::string placeholder = "C:\\Users\\me\\OneDrive\\film.mkv";
    const std::string partly = "C:\\Users\\me\\OneDrive\\series.mkv";
    const std::string little = "C:\\Users\\me\\OneDrive\\clip.mkv";
    const std::string local = "C:\\Users\\me\\Videos\\home.mkv";
    for (const std::string& remote : {placeholder, partly, little}) {
        d.file(remote, 900 * kMiB);  // sparse: nothing of it on the disk
        platform.content_remote.insert(remote);
    }
    platform.bytes_on_local_disk[partly] = 150 * kMiB;
    platform.bytes_on_local_disk[little] = 50 * kMiB;
    d.file(local, kBig);  // all of it here, sparse or not: it is asked nothing
    std::vector<ScanItem> items;
    cleaner().set_item_sink([&items](const ScanItem& item) { items.push_back(item); });

    const ScanSummary s = cleaner().scan_large_files("C:\\");
    ASSERT_EQ(s.files.size(), 2u);
    EXPECT_EQ(s.files[0].path, partly);
    EXPECT_EQ(s.files[0].size_mb, 150.0);
    EXPECT_TRUE(s.files[0].content_remote);
    EXPECT_EQ(s.files[1].path, local);
    EXPECT_EQ(s.files[1].size_mb, mib(kBig));
    EXPECT_FALSE(s.files[1].content_remote);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.size_mb, 150.0 + mib(kBig));
    // The items add up to the figures.
    std::uint64_t item_bytes = 0;
    for (const ScanItem& item : items)
        item_bytes += item.size;
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(item_bytes, 150 * kMiB + kBig);
}

TEST_P(LargeFilesTest, ImageEndingsAreSkippedCaseSensitively)
{
    struct Case { const char* name; bool reported; };
    const Case cases[] = {
        {"backup.iso", false}, {"backup.ISO", true}, {"w.esd", false},  {"v.vhdx", false}, {"i.wim", false},
        {"m.dmg", false},      {"h.vhd", false},     {"h.VHD", true},   {"x.iso.part", true}, {"movie.mkv", true},
    };
    std::vector<std::string> expected;
    int folder = 0;
    for (const Case& c : cases) {
        // A folder for each: where names ignore case, "backup.iso" and
        // "backup.ISO" would be one file.
        const std::string path = "C:\\Downloads\\" + std::to_string(folder++) + "\\" + c.name;
        d.file(path, kBig);
        if (c.reported)
            expected.push_back(path);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported_paths(cleaner().scan_large_files("C:\\")), expected);
}

TEST_P(LargeFilesTest, ExcludedFolderNamesMatchExactly)
{
    const char* excluded[] = {".hg", "$Recycle.Bin", "__pycache__", "env", "venv", ".git", ".svn", "AppData",
                              "Windows", "Recovery", "Program Files", "System Volume Information",
                              "Program Files (x86)", "ProgramData", "node_modules", "Windows.old"};
    const char* entered[] = {"appdata", "APPDATA", "windows", "Node_Modules", "program files", "env2", "Envs",
                             "AppData.bak"};
    for (const char* name : excluded) {
        d.file(std::string("C:\\Users\\me\\") + name + "\\big.bin", kBig);
        d.file(std::string("C:\\Documents\\") + name + "\\deeper\\big.bin", kBig);
    }
    std::vector<std::string> expected;
    int folder = 0;
    for (const char* name : entered) {
        // Each beside no excluded name: where names ignore case, "appdata"
        // would be the folder "AppData" itself.
        const std::string path = "C:\\Users\\u" + std::to_string(folder++) + "\\" + name + "\\big.bin";
        d.file(path, kBig);
        expected.push_back(path);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reported_paths(cleaner().scan_large_files("C:\\")), expected);
    EXPECT_EQ(platform.listed.count("C:\\Users\\me\\AppData"), 0u);  // pruned, never listed
    EXPECT_EQ(platform.listed.count("C:\\Users\\u0\\appdata"), from_table() ? 0u : 1u);
}

TEST_P(LargeFilesTest, DepthFiveIsTheDeepestFolderExamined)
{
    d.file("C:\\Users\\big-depth0.bin", kBig);
    d.file("C:\\Users\\a\\b\\c\\d\\e\\big-depth5.bin", kBig);
    d.file("C:\\Users\\a\\b\\c\\d\\e\\f\\big-depth6.bin", kBig);
    d.file("C:\\Users\\a\\b\\c\\d\\e\\f\\g\\big-depth7.bin", kBig);
    d.file("C:\\Downloads\\1\\2\\3\\4\\5\\big-depth5.bin", kBig);
    const ScanSummary s = cleaner().scan_large_files("C:\\");
    EXPECT_EQ(reported_paths(s), (std::vector<std::string>{"C:\\Downloads\\1\\2\\3\\4\\5\\big-depth5.bin",
                                                           "C:\\Users\\a\\b\\c\\d\\e\\big-depth5.bin",
                                                           "C:\\Users\\big-depth0.bin"}));
    EXPECT_EQ(platform.listed.count("C:\\Users\\a\\b\\c\\d\\e\\f"), from_table() ? 0u : 1u);
    EXPECT_EQ(platform.listed.count("C:\\Users\\a\\b\\c\\d\\e\\f\\g"), 0u);  // below depth 6: never entered
}

TEST_P(LargeFilesTest, OnlyTheUserFoldersAtTheDriveRootAreScanned)
{
    d.file("C:\\Users\\me\\Videos\\a.mkv", kBig);
    d.file("C:\\Downloads\\b.zip", kBig);
    d.file("C:\\Documents\\c.pst", kBig);
    d.file("C:\\Data\\d.bin", kBig);
    d.file("C:\\pagefile.sys", kBig);
    d.file("C:\\outside\\linked.bin", kBig);
    d.dir_link("C:\\Users\\link", "C\\outside");  // never followed, where links can be made
    EXPECT_EQ(reported_paths(cleaner().scan_large_files("C:\\")),
              (std::vector<std::string>{"C:\\Documents\\c.pst", "C:\\Downloads\\b.zip", "C:\\Users\\me\\Videos\\a.mkv"}));
}

TEST_P(LargeFilesTest, GivenDriveOrEveryDriveInOrder)
{
    add_drive('D');
    add_drive('E');
    d.file("C:\\Users\\c.bin", kBig);
    d.file("D:\\Users\\d.bin", kBig);
    d.file("E:\\Documents\\e.bin", kBig);
    d.file("E:\\Downloads\\e.bin", kBig);

    const ScanSummary one = cleaner().scan_large_files("D:\\");
    ASSERT_EQ(one.files.size(), 1u);
    EXPECT_EQ(one.files[0].path, "D:\\Users\\d.bin");
    EXPECT_EQ(one.files[0].drive, "D:\\");

    // Equal sizes keep the order of finding: drives in order, then Users,
    // Downloads, Documents.
    const ScanSummary all = cleaner().scan_large_files();
    std::vector<std::string> found, drives;
    for (const LargeFileEntry& e : all.files) {
        found.push_back(e.path);
        drives.push_back(e.drive);
    }
    EXPECT_EQ(found, (std::vector<std::string>{"C:\\Users\\c.bin", "D:\\Users\\d.bin", "E:\\Downloads\\e.bin",
                                               "E:\\Documents\\e.bin"}));
    EXPECT_EQ(drives, (std::vector<std::string>{"C:\\", "D:\\", "E:\\", "E:\\"}));
    EXPECT_EQ(all.count, 4);
}

TEST_P(LargeFilesTest, ProgressEveryTenthFindTotalsOverAllAndTheHundredLargest)
{
    std::vector<std::uint64_t> sizes;
    std::uint64_t total_bytes = 0;
    for (int i = 0; i < 150; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.bin", i);
        const std::uint64_t size = kBig + static_cast<std::uint64_t>(i) * 4096;  // found smallest first
        d.file(std::string("C:\\Users\\me\\") + name, size);
        sizes.push_back(size);
        total_bytes += size;
    }
    std::vector<std::pair<std::int64_t, double>> calls;
    const ScanSummary s =
        cleaner().scan_large_files("C:\\", [&](std::int64_t count, double mb) { calls.emplace_back(count, mb); });

    ASSERT_EQ(calls.size(), 15u);
    double running = 0;
    for (std::size_t i = 0; i < 150; ++i) {
        running += mib(sizes[i]);
        if ((i + 1) % 10 == 0) {
            EXPECT_EQ(calls[i / 10].first, static_cast<std::int64_t>(i + 1));
            EXPECT_DOUBLE_EQ(calls[i / 10].second, running);
        }
    }
    EXPECT_EQ(s.count, 150);
    EXPECT_NEAR(s.size_mb, mib(total_bytes), 1e-6);
    ASSERT_EQ(s.files.size(), 100u);
    for (std::size_t i = 0; i < 100; ++i)
        EXPECT_EQ(s.files[i].size_mb, mib(sizes[149 - i])) << i;  // the largest, largest first
}

TEST_P(LargeFilesTest, CancelFromTheCallbackReturnsThePartialSortedResult)
{
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%03d.bin", i);
        // Sizes go up and down so that the partial result needs its sort.
        d.file(std::string("C:\\Users\\") + name, kBig + static_cast<std::uint64_t>((i * 7) % 30) * 4096);
    }
    d.file("C:\\Documents\\later.bin", kBig);

    cleaner().cancel_scan();  // an old cancel is cleared when the scan starts
    int calls = 0;
    const ScanSummary s = cleaner().scan_large_files("", [&](std::int64_t count, double) {
        ++calls;
        if (count == 10)
            cleaner().cancel_scan();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(s.count, 10);
    ASSERT_EQ(s.files.size(), 10u);
    double sum = 0;
    for (std::size_t i = 0; i < s.files.size(); ++i) {
        sum += s.files[i].size_mb;
        if (i > 0) {
            EXPECT_GE(s.files[i - 1].size_mb, s.files[i].size_mb);
        }
    }
    EXPECT_DOUBLE_EQ(s.size_mb, sum);
    EXPECT_TRUE(cleaner().scan_canceled());

    const ScanSummary again = cleaner().scan_large_files();
    EXPECT_EQ(again.count, 31);
    EXPECT_FALSE(cleaner().scan_canceled());
}

// A scan worker resets the flag once for its whole run and scans through
// scan_category(): there a cancel that came before the scan is kept.
TEST_P(LargeFilesTest, ThroughScanCategoryAnEarlierCancelHolds)
{
    d.file("C:\\Users\\big.bin", kBig + 1);
    cleaner().cancel_scan();
    const ScanResult held = cleaner().scan_category("large_files", "C:\\");
    EXPECT_TRUE(measured(held, 0, 0));
    EXPECT_TRUE(cleaner().scan_canceled());
    // Called directly the scan is one of its own and starts afresh.
    EXPECT_EQ(cleaner().scan_large_files("C:\\").count, 1);
}

TEST_P(LargeFilesTest, EqualSizesKeepTheOrderOfFinding)
{
    // Enough entries that an unstable sort would mix them up.
    std::vector<std::string> small, large;
    for (int i = 0; i < 60; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "C:\\Users\\f%03d.bin", i);
        const bool is_large = (i * 37) % 3 == 0;
        d.file(name, is_large ? kBig + 4096 : kBig);
        (is_large ? large : small).push_back(name);
    }
    const ScanSummary s = cleaner().scan_large_files("C:\\");
    std::vector<std::string> found;
    for (const LargeFileEntry& e : s.files)
        found.push_back(e.path);
    std::vector<std::string> expected = large;
    expected.insert(expected.end(), small.begin(), small.end());
    EXPECT_EQ(found, expected);
}

// How each drive was listed is told once, as its scan starts; from the
// table no folder is listed at all.
TEST_P(LargeFilesTest, SaysOnceForEachDriveHowItWasListed)
{
    add_drive('D');
    add_drive('E');  // holds none of the folders: never read
    d.file("C:\\Users\\a\\big.bin", kBig);
    d.file("D:\\Documents\\big.bin", kBig);
    d.file("E:\\Data\\big.bin", kBig);
    std::vector<std::string> told;
    cleaner().set_listing_sink([&](const std::string& drive, bool table, const std::string& reason) {
        told.push_back(drive + (table ? " table" : " walk: " + reason));
    });
    EXPECT_EQ(cleaner().scan_large_files().count, 2);
    if (from_table()) {
        EXPECT_EQ(told, (std::vector<std::string>{"C:\\ table", "D:\\ table"}));
        EXPECT_TRUE(platform.listed.empty());
    } else {
        EXPECT_EQ(told, (std::vector<std::string>{"C:\\ walk: the drive is a folder of another drive",
                                                  "D:\\ walk: the drive is a folder of another drive"}));
        EXPECT_FALSE(platform.listed.empty());
    }
}

// A table that does not hold a folder the disk shows (it was made before
// the folder was): that folder is walked.
TEST(LargeFilesFromTable, AFolderTheTableDoesNotHoldIsWalked)
{
    FixtureDrive d;
    d.file("C:\\Users\\me\\big.bin", kBig);
    d.file("C:\\Downloads\\big.bin", kBig);
    VolumeListing table(5, 0, false);
    table.names() += "Users";
    table.add(16, 1, 5, EntryType::Directory, 0, 0, 0, 0x10);
    table.names() += "big in table only.bin";
    table.add(17, 1, 16, EntryType::File, kBig, 0, 0, 0x20);
    d.fake.whole_drive_tables.insert_or_assign("C:\\", table);
    DiskCleaner cleaner(d.fake);
    const ScanSummary s = cleaner.scan_large_files("C:\\");
    std::vector<std::string> paths;
    for (const LargeFileEntry& e : s.files)
        paths.push_back(e.path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Downloads\\big.bin", "C:\\Users\\big in table only.bin"}));
}
