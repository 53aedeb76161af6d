// Counting a file once however many categories name it.
#include "DistinctFiles.h"
#include "DistinctTotal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace sorvane;

namespace {

// The two differ in the last field alone, so a comparison that skipped that field would take them
// for one file.
const FileIdentity kOne{7, 0, 100};
const FileIdentity kTwo{7, 0, 200};

}  // namespace

TEST(DistinctFiles, TwoItemsAreOneFileByIdentityOrByPath)
{
    struct Item {
        std::string path;
        std::optional<FileIdentity> identity;
    };
    struct Case {
        const char* what;
        Item first, second;
        bool same;
    };
    const Case cases[] = {
        {"one path, one identity", {"C:\\Temp\\a.tmp", kOne}, {"C:\\Temp\\a.tmp", kOne}, true},
        {"one path, no identity", {"C:\\Temp\\a.tmp", std::nullopt}, {"C:\\Temp\\a.tmp", std::nullopt}, true},
        {"letter case, as the system compares names", {"C:\\Temp\\a.tmp", std::nullopt},
         {"c:\\TEMP\\A.TMP", std::nullopt}, true},
        {"a hard link: two paths, one identity", {"C:\\Temp\\setup.exe", kOne},
         {"C:\\Users\\me\\Downloads\\setup.exe", kOne}, true},
        {"the name decides where one side has no identity", {"C:\\Temp\\a.tmp", kOne},
         {"C:\\Temp\\a.tmp", std::nullopt}, true},
        {"two identities are two files, whatever their names", {"C:\\Temp\\a.tmp", kOne},
         {"C:\\Temp\\A.tmp", kTwo}, false},
        {"two paths, no identity", {"C:\\Temp\\a.tmp", std::nullopt}, {"C:\\Temp\\b.tmp", std::nullopt}, false},
        {"a folder's path is not its file's", {"C:\\Temp", std::nullopt}, {"C:\\Temp\\a.tmp", std::nullopt}, false},
    };
    // A fresh DistinctFiles for each case keeps numbers given to earlier items from matching later
    // ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DistinctFiles files;
        const std::uint32_t a = files.number(c.first.path, c.first.identity);
        const std::uint32_t b = files.number(c.second.path, c.second.identity);
        // Only equality of the numbers is checked, not their values. The count must agree with it:
        // 1 for a shared number, 2 otherwise.
        EXPECT_EQ(a == b, c.same);
        EXPECT_EQ(files.count(), c.same ? 1u : 2u);
    }
}

// unique() hands out a number tied to no path or identity. Asking for the known path again
// afterwards must not return that number, and must not raise the count above 2.
TEST(DistinctFiles, AnItemOfItsOwnIsNoOtherFile)
{
    DistinctFiles files;
    const std::uint32_t a = files.number("C:\\Users\\me\\a.txt", std::nullopt);
    const std::uint32_t own = files.unique();
    EXPECT_NE(own, a);
    EXPECT_NE(files.number("C:\\Users\\me\\a.txt", std::nullopt), own);
    EXPECT_EQ(files.count(), 2u);
}

// add() returns true only when the file's bytes were taken into the total, so a caller can tell a
// first sighting from a repeat or a kept file.
TEST(DistinctTotal, EachFileCountsOnceAndAKeptOneNotAtAll)
{
    DistinctTotal total;
    // The file is marked as kept before it is added, which is why its 500 bytes are turned away
    // below.
    total.keep(3);
    EXPECT_TRUE(total.add(0, 10));
    EXPECT_FALSE(total.add(0, 10));  // the same file named by a second category
    EXPECT_FALSE(total.add(3, 500));
    EXPECT_TRUE(total.add(9, 5));  // far beyond what was seen: grows
    EXPECT_EQ(total.count(), 2);
    // Multiplying by 1048576 turns mebibytes back into bytes: 10 + 5 = 15. Scaling by a power of
    // two loses no precision here, so an exact comparison works.
    EXPECT_EQ(total.bytes().mib() * 1048576.0, 15.0);
}
