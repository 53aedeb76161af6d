/*
 * Checks how a text of letter=path entries becomes a drive map and how paths are translated
 * through it in both directions. Parsing keeps the good entries and reports the others one by one;
 * translation gives no value for a path that has no counterpart.
 */
#include "DriveMap.h"

#include <gtest/gtest.h>

using sorvane::DriveMap;

TEST(DriveMap, ParsesLettersInOrderAndFallsBackToCOnRoot)
{
    std::vector<std::string> problems;
    // Blanks round an entry and the empty piece after the last semicolon are ignored, the drives
    // are sorted by letter, and the closing slash of /mnt/data/ is dropped.
    const DriveMap map = DriveMap::parse(" d=/mnt/data/ ; C=/ ;", &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(map.roots(), (std::vector<std::string>{"C:\\", "D:\\"}));
    EXPECT_EQ(map.drives()[1].native, "/mnt/data");

    EXPECT_EQ(DriveMap::parse("").roots(), (std::vector<std::string>{"C:\\"}));
    EXPECT_EQ(DriveMap::parse("").drives()[0].native, "/");
}

TEST(DriveMap, ReportsMalformedEntriesAndKeepsTheRest)
{
    std::vector<std::string> problems;
    // The five problems are XY, the relative path, F without a path, the digit 7 and the second C.
    // The first C stays in force.
    const DriveMap map = DriveMap::parse("C=/srv;XY=/a;E=relative;F;7=/x;C=/other", &problems);
    EXPECT_EQ(map.roots(), (std::vector<std::string>{"C:\\"}));
    EXPECT_EQ(map.drives()[0].native, "/srv");
    EXPECT_EQ(problems.size(), 5u);

    EXPECT_FALSE(map.error());

    problems.clear();
    const DriveMap none = DriveMap::parse("nonsense", &problems);
    EXPECT_TRUE(none.roots().empty());  // never the root in its place
    EXPECT_TRUE(none.error());
    EXPECT_EQ(problems.size(), 1u);
}

TEST(DriveMap, TranslatesBothWays)
{
    // D lies inside C here, so a native path can match both roots. A root must match whole path
    // components: /mnt/data2 is not below /mnt/data and stays on C.
    const DriveMap map = DriveMap::parse("C=/;D=/mnt/data");
    struct Case { const char* windows; const char* native; };
    const Case cases[] = {
        {"C:\\", "/"},
        {"C:\\Windows\\Temp", "/Windows/Temp"},
        {"D:\\", "/mnt/data"},
        {"D:\\Users\\me\\Downloads", "/mnt/data/Users/me/Downloads"},
        {"D:\\名字 with space\\😀.txt", "/mnt/data/名字 with space/😀.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map.to_native(c.windows).value_or("<none>"), c.native) << c.windows;
        EXPECT_EQ(map.to_windows(c.native).value_or("<none>"), c.windows) << c.native;
    }
    EXPECT_EQ(map.to_native("d:\\x").value_or("<none>"), "/mnt/data/x");  // letters in any case
    // A bare "C:" means the drive's root, but "C:relative" is refused because no backslash follows
    // the colon.
    EXPECT_EQ(map.to_native("C:").value_or("<none>"), "/");
    EXPECT_FALSE(map.to_native("E:\\x"));        // no such drive
    EXPECT_FALSE(map.to_native("relative\\x"));
    EXPECT_FALSE(map.to_native("C:relative"));
    // The longest root wins: /mnt/data/... is D:, not C:\mnt\data.
    EXPECT_EQ(map.to_windows("/mnt/data2/x").value_or("<none>"), "C:\\mnt\\data2\\x");
}

TEST(DriveMap, NamesWithoutAWindowsFormAndOddBytes)
{
    const DriveMap map = DriveMap::parse("C=/srv");
    EXPECT_FALSE(map.to_windows("/srv/a\\b"));    // a backslash in a native name
    EXPECT_FALSE(map.to_windows("/elsewhere/x"));  // on no drive
    // A lone E9 byte is not valid UTF-8, and it must come through both translations unchanged, or
    // the file could not be found again.
    const std::string latin1 = std::string("/srv/caf") + char(0xE9);  // not UTF-8: passes as bytes
    EXPECT_EQ(map.to_windows(latin1).value_or("<none>"), std::string("C:\\caf") + char(0xE9));
    EXPECT_EQ(map.to_native(std::string("C:\\caf") + char(0xE9)).value_or("<none>"), latin1);
}
