/*
 * Tests the path from scanned items to the list of paths a clean must spare. Items are added to a
 * ScanItemStore, which is finished before anything reads it. ItemTicks then works over that store
 * by item index, keeping a count and a byte total in step with each change. ReviewChoices holds
 * the ticks of several categories and joins their unticked paths into one list of exclusions.
 */
#include "ItemTicks.h"
#include "ReviewChoices.h"
#include "ScanItemStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

// The index used by the store and the ticks is the position in this list, since items are added in
// order.
std::shared_ptr<ScanItemStore> store_of(const std::vector<ScanItem>& items)
{
    auto store = std::make_shared<ScanItemStore>();
    for (const ScanItem& item : items)
        store->add(item);
    store->finish();
    return store;
}

}  // namespace

// Whatever a scan hands out comes back exactly: the path byte for byte,
// the size, the time or its absence, and the kind.
TEST(ScanItemStoreTest, GivesBackEachItemExactly)
{
    // The rows cover the edges: the largest 64-bit size, a time before the epoch, and a time of
    // exactly zero, which must stay distinct from no time.
    const std::vector<ScanItem> items = {
        {"C:\\Windows\\Temp\\a.tmp", 10, FileTime{1'700'000'000, 5}, false},
        {"C:\\Windows\\Temp\\b.tmp", 0, std::nullopt, false},
        {"C:\\Users\\me\\Empty", 0, std::nullopt, true},
        {"C:\\Windows\\Temp\\sub\\\xE6\x96\x87\xE4\xBB\xB6 (1).log", 18'446'744'073'709'551'615ull,
         FileTime{-86'400, 999'999'999}, false},
        {"C:\\pagefile.old", 7, FileTime{0, 0}, false},
        {"C:\\Windows\\Temp\\c.tmp", 3, FileTime{42, 0}, false},  // a folder seen before, not just now
        {"C:\\Windows\\Temp\\", 1, std::nullopt, false},           // no name at all
    };
    const auto store = store_of(items);
    ASSERT_EQ(store->size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].path);
        EXPECT_EQ(store->path(i), items[i].path);
        // The folder part keeps its trailing backslash, so joining it to the name needs no
        // separator, even for a file in the drive root.
        EXPECT_EQ(std::string(store->folder(i)) + std::string(store->name(i)), items[i].path);
        EXPECT_EQ(store->bytes(i), items[i].size);
        EXPECT_EQ(store->mtime(i).has_value(), items[i].mtime.has_value());
        if (items[i].mtime) {
            EXPECT_EQ(*store->mtime(i), *items[i].mtime);
        }
        EXPECT_EQ(store->is_folder(i), items[i].folder);
    }
    EXPECT_EQ(store->name(3), "\xE6\x96\x87\xE4\xBB\xB6 (1).log");
    EXPECT_EQ(store->folder(4), "C:\\");
    // One folder path is kept once, however many items it holds.
    EXPECT_EQ(store->folder_index(0), store->folder_index(5));
    // The four are Temp, Users\me, Temp\sub and the drive root. The last item counts under Temp
    // with an empty name.
    EXPECT_EQ(store->folder_count(), 4u);
}

TEST(ItemTicksTest, TotalsFollowEveryTickAndTheUntickedPathsAreKept)
{
    const auto store = store_of({
        {"C:\\T\\a", 100, std::nullopt, false},
        {"C:\\T\\b", 20, std::nullopt, false},
        {"C:\\T\\Sub", 0, std::nullopt, true},
        {"C:\\T\\c", 3, std::nullopt, false},
    });
    ItemTicks ticks(store);
    EXPECT_TRUE(ticks.all_ticked());
    EXPECT_EQ(ticks.ticked_count(), 4u);
    ByteTotal all;
    all.add(123);
    EXPECT_EQ(ticks.ticked_bytes(), all);
    EXPECT_TRUE(ticks.unticked_paths().empty());

    ticks.set_ticked(1, false);
    // Only a real change may move the totals: subtracting 20 again would leave 83 instead of 103.
    // After the next call removes 0 and 3, 100 remains.
    ticks.set_ticked(1, false);  // twice is once
    ticks.set_ticked(std::vector<std::uint32_t>{2, 3}, false);
    ByteTotal left;
    left.add(100);
    EXPECT_EQ(ticks.ticked_count(), 1u);
    EXPECT_EQ(ticks.ticked_bytes(), left);
    EXPECT_EQ(ticks.unticked_paths(), (std::vector<std::string>{"C:\\T\\b", "C:\\T\\Sub", "C:\\T\\c"}));

    // Item 0 is still ticked here, so its 100 bytes must not be added a second time; the total
    // returns to 123.
    ticks.set_ticked(std::vector<std::uint32_t>{0, 1, 2, 3}, true);
    EXPECT_TRUE(ticks.all_ticked());
    EXPECT_EQ(ticks.ticked_bytes(), all);
}

// Sparse files can claim sizes whose sum passes 64 bits: the ticked total
// must neither wrap when it grows nor when items are taken out again.
TEST(ItemTicksTest, TotalsPastSixtyFourBitsStayExact)
{
    constexpr std::uint64_t kHuge = 0xF000'0000'0000'0000ull;
    const auto store = store_of({{"C:\\s\\1", kHuge, std::nullopt, false},
                                 {"C:\\s\\2", kHuge, std::nullopt, false},
                                 {"C:\\s\\3", 5, std::nullopt, false}});
    ItemTicks ticks(store);
    // The two huge sizes sum to 30 times 2^60, while a 64-bit sum would wrap to 14 times 2^60 and
    // fail this bound. The factor 0.999 leaves room for rounding in double.
    EXPECT_GT(ticks.ticked_bytes().mib(), 2.0 * static_cast<double>(kHuge) / 1048576.0 * 0.999);
    ticks.set_ticked(0, false);
    ByteTotal one;
    one.add(kHuge);
    one.add(5);
    EXPECT_EQ(ticks.ticked_bytes(), one);
    ticks.set_ticked(std::vector<std::uint32_t>{1, 2}, false);
    // Equality with a fresh total shows that no carry is left behind once everything is taken out.
    EXPECT_EQ(ticks.ticked_bytes(), ByteTotal{});
}

// Categories share folders: what one review keeps, every clean keeps.
TEST(ReviewChoicesTest, ExclusionsComeFromEveryReviewedCategory)
{
    ReviewChoices choices;
    ItemTicks temp(store_of({{"C:\\T\\a", 1, std::nullopt, false}, {"C:\\T\\b", 1, std::nullopt, false}}));
    temp.set_ticked(0, false);
    ItemTicks logs(store_of({{"C:\\L\\x.log", 1, std::nullopt, false}}));
    logs.set_ticked(0, false);
    choices.set("temp_files", std::move(temp));
    choices.set("windows_logs", std::move(logs));

    std::vector<std::string> kept = choices.exclusions();
    // Sorted so that the test does not depend on the order in which categories are joined.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"C:\\L\\x.log", "C:\\T\\a"}));
    ASSERT_NE(choices.find("temp_files"), nullptr);
    EXPECT_EQ(choices.find("prefetch"), nullptr);
    choices.clear();
    EXPECT_TRUE(choices.exclusions().empty());
}
