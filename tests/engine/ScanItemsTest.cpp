/*
 * Checks that the items a scan hands to its sink agree with the count and size it reports. One
 * fixture drive is filled with material for all categories, and a DiskCleaner scans it while a
 * sink collects items into a vector. The tests then compare that vector with the scan's own
 * figures, or look at the path, size, time and folder flag of particular items. The sink stays set
 * from one scan to the next, so a test clears the vector or removes the sink between scans.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr std::uint64_t kMiB = 1048576;

// A drive with something for every category to count.
void fill(FixtureDrive& d)
{
    const std::string local = std::string(FixtureDrive::kHome) + "\\AppData\\Local";
    d.file("C:\\Windows\\Temp\\a.tmp", 10);
    d.file("C:\\Windows\\Temp\\sub\\b.tmp", 20);
    d.file("C:\\Windows\\Prefetch\\APP.pf", 30);
    d.file("C:\\Windows\\Prefetch\\notes.txt", 1);
    // The last argument is an age in seconds: 60 days here, one day for the next file.
    d.file(std::string(FixtureDrive::kHome) + "\\Downloads\\old.zip", 40, 60LL * 86400);
    d.file(std::string(FixtureDrive::kHome) + "\\Downloads\\new.zip", 1, 86400);
    d.file(local + "\\Microsoft\\Windows\\Explorer\\thumbcache_96.db", 50);
    d.file("C:\\Windows\\Logs\\CBS\\CBS.log", 60);
    d.file(local + "\\Google\\Chrome\\User Data\\Default\\Cache\\f_1", 70);
    d.file("C:\\Windows\\SoftwareDistribution\\Download\\kb.cab", 80);
    d.file("C:\\Windows\\WinSxS\\Backup\\old.man", 90);
    d.file(local + "\\Temp\\setup.log", 100);
    d.file(local + "\\CrashDumps\\app.dmp", 110);
    d.file("C:\\Windows\\MEMORY.DMP", 120);
    d.file("C:\\Users\\big.iso.bak", 101 * kMiB);
    // Creates two nested folders with no file in either, for the empty folder scan.
    d.dir("C:\\Users\\me\\Empty\\Deeper");
    // Three copies of one content: two of them redundant.
    for (const char* copy : {"C:\\Users\\me\\a.txt", "C:\\Users\\me\\b.txt", "C:\\Users\\me\\Pictures\\c.txt"})
        d.file(copy, 77);
    // The second item has no known size, and neither gives an original place, so both go by their
    // place in the bin.
    d.fake.recycle_bin_items =
        std::vector<RecycleBinItem>{{"C:\\$Recycle.Bin\\S-1\\$RA.txt", 130}, {"C:\\$Recycle.Bin\\S-1\\$RB", std::nullopt}};
}

}  // namespace

// Asked for, every scan hands out exactly what it counted: as many items as
// its count, their sizes adding up to its bytes, each a real path of the
// category. A scan that is not asked keeps nothing.
TEST(ScanItemsTest, TheItemsOfEveryCategoryAddUpToItsFigures)
{
    FixtureDrive d;
    fill(d);
    DiskCleaner cleaner(d.fake);
    // The time is read once and held, so file ages cannot shift while the categories are scanned
    // one after another.
    cleaner.set_clock(pinned_clock(now_ns()));
    // Driven by the table, so a category added there is checked here too and needs something to
    // count in fill().
    for (const Category& category : category_table()) {
        SCOPED_TRACE(category.key);
        std::vector<ScanItem> items;
        cleaner.set_item_sink([&items](const ScanItem& item) { items.push_back(item); });
        const ScanResult result = cleaner.scan_category(category.key, "C:\\");
        // Removed before the checks, because the sink refers to a vector that ends with this pass
        // of the loop.
        cleaner.set_item_sink(nullptr);
        ASSERT_TRUE(result.ok()) << result.error().text();
        if (std::string(category.key) == "duplicate_files") {
            EXPECT_EQ(items.size(), 2u);
        }
        std::uint64_t bytes = 0;
        for (const ScanItem& item : items)
            bytes += item.size;
        EXPECT_EQ(static_cast<std::int64_t>(items.size()), result->count);
        // Sizes are summed as whole bytes and converted once. For temporary files that is 10 + 20
        // + 100 = 130 bytes.
        EXPECT_DOUBLE_EQ(mib(bytes), result->size_mb);
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        for (const ScanItem& item : items)
            EXPECT_EQ(item.path.rfind("C:\\", 0), 0u) << item.path;
    }
}

TEST(ScanItemsTest, ItemsCarryWhatTheReviewShows)
{
    FixtureDrive d;
    fill(d);
    DiskCleaner cleaner(d.fake);
    cleaner.set_clock(pinned_clock(now_ns()));
    std::vector<ScanItem> items;
    cleaner.set_item_sink([&items](const ScanItem& item) { items.push_back(item); });

    ASSERT_TRUE(cleaner.scan_temp_files("C:\\").ok());
    // A set, because the order in which the temp folders are scanned does not matter here.
    std::set<std::string> paths;
    for (const ScanItem& i : items) {
        paths.insert(i.path);
        EXPECT_FALSE(i.folder);
        EXPECT_TRUE(i.mtime.has_value());
    }
    EXPECT_EQ(paths, (std::set<std::string>{"C:\\Windows\\Temp\\a.tmp", "C:\\Windows\\Temp\\sub\\b.tmp",
                                            "C:\\Users\\me\\AppData\\Local\\Temp\\setup.log"}));

    items.clear();
    ASSERT_TRUE(cleaner.scan_empty_folders().ok());
    // Looks for one folder instead of comparing the whole list, so other empty folders on the
    // drive do not disturb the test.
    const auto deeper = std::find_if(items.begin(), items.end(),
                                     [](const ScanItem& i) { return i.path == "C:\\Users\\me\\Empty\\Deeper"; });
    // Must stop the test on failure, since the next lines dereference the iterator.
    ASSERT_NE(deeper, items.end());
    EXPECT_TRUE(deeper->folder);
    EXPECT_EQ(deeper->size, 0u);

    items.clear();
    ASSERT_TRUE(cleaner.scan_recycle_bin().ok());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, "C:\\$Recycle.Bin\\S-1\\$RA.txt");
    EXPECT_EQ(items[0].size, 130u);
    // An item of the bin may come without a time, so a reader of items must check before using it.
    EXPECT_FALSE(items[1].mtime.has_value());

    // The vector still holds the two bin items; without this the final check would fail even
    // though the last scan adds nothing.
    items.clear();
    cleaner.set_item_sink(nullptr);
    ASSERT_TRUE(cleaner.scan_temp_files("C:\\").ok());
    EXPECT_TRUE(items.empty());
}

// The bin's items go by the names their owner knows (where they were before
// they were deleted) when the bin says so, else by their place in the bin;
// the figures stay those of the bin.
TEST(ScanItemsTest, BinItemsGoByTheirOriginalNames)
{
    FixtureDrive d;
    d.fake.recycle_bin_items = std::vector<RecycleBinItem>{
        {"C:\\$Recycle.Bin\\S-1\\$RA.txt", 130, std::string("C:\\Users\\me\\Documents\\plan.txt")},
        {"C:\\$Recycle.Bin\\S-1\\$RB", std::nullopt, std::nullopt}};
    DiskCleaner cleaner(d.fake);
    std::vector<ScanItem> items;
    cleaner.set_item_sink([&items](const ScanItem& item) { items.push_back(item); });
    const ScanResult result = cleaner.scan_recycle_bin();
    ASSERT_TRUE(result.ok());
    // An item of unknown size still counts as one.
    EXPECT_EQ(result->count, 2);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, "C:\\Users\\me\\Documents\\plan.txt");
    EXPECT_EQ(items[0].size, 130u);
    // With no original place given, the path falls back to the place in the bin.
    EXPECT_EQ(items[1].path, "C:\\$Recycle.Bin\\S-1\\$RB");
}
