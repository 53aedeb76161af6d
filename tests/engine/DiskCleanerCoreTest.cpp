/*
 * Pins the parts of the engine that need no file scan: size and number text, Windows paths handled
 * as plain strings, the category table, drive discovery, the system drive and the cancel flag.
 * Most tests prepare a FakePlatform with its drives or environment, construct a DiskCleaner on it
 * and then ask for one answer. Values are compared exactly, so the display texts, the order of the
 * categories and the order of the drives all belong to the contract.
 */
#include "DiskCleaner.h"
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

#include <gtest/gtest.h>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;

TEST(FormatSize, SwitchesToGigabytesStrictlyAbove1024)
{
    struct Case { double mb; const char* text; };
    // The limit is tested on the unrounded number and rounding comes afterwards. So 1023.999 stays
    // in megabytes although it prints as 1024.00 MB, while 1024.001 / 1024 is about 1.000001 and
    // prints as 1.00 GB. Gigabytes are the largest unit here: 1048576 / 1024 gives 1024.00 GB.
    const Case cases[] = {
        {0, "0.00 MB"},       {0.004, "0.00 MB"},  {1.25, "1.25 MB"},      {1023.999, "1024.00 MB"},
        {1024, "1024.00 MB"}, {1536, "1.50 GB"},   {2048, "2.00 GB"},      {1024.001, "1.00 GB"},
        {500.5, "500.50 MB"}, {1048576, "1024.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_size(c.mb), c.text) << c.mb;
}

TEST(FormatSize, FixedDecimalsIgnoreTheLocale)
{
    EXPECT_EQ(format_fixed(1.005, 2), "1.00");  // 1.005 is stored below the half
    EXPECT_EQ(format_fixed(0.125, 2), "0.12");  // exact half: even
    EXPECT_EQ(format_fixed(12.34, 1), "12.3");
    EXPECT_EQ(format_fixed(3.0, 0), "3");
}

TEST(WindowsPathTest, JoinNormalizeAndSuffixes)
{
    EXPECT_EQ(WindowsPath::join("C:\\", "Windows"), "C:\\Windows");
    EXPECT_EQ(WindowsPath::join("C:\\Windows", "Temp"), "C:\\Windows\\Temp");
    EXPECT_EQ(WindowsPath::normalize_absolute("C:\\Users\\me\\AppData\\Roaming\\..\\Local\\Temp"),
              "C:\\Users\\me\\AppData\\Local\\Temp");
    EXPECT_EQ(WindowsPath::normalize_absolute("C:\\a\\.\\b\\\\c\\"), "C:\\a\\b\\c");
    // A ".." at the drive root has nothing left to remove and is dropped, so both are ignored here
    // and x lands directly under C:\.
    EXPECT_EQ(WindowsPath::normalize_absolute("C:\\..\\..\\x"), "C:\\x");
    EXPECT_EQ(WindowsPath::normalize_absolute("..\\Local\\Temp"), "");  // relative: never acted on
    EXPECT_EQ(WindowsPath::file_name("C:\\a\\b.txt"), "b.txt");
    EXPECT_TRUE(WindowsPath::ends_with("x.pf", ".pf"));
    // The suffix test respects case. Code that wants x.PF to match has to fold the name first, as
    // ascii_lower does below.
    EXPECT_FALSE(WindowsPath::ends_with("x.PF", ".pf"));
    EXPECT_EQ(WindowsPath::ascii_lower("THUMBCACHE_32.DB"), "thumbcache_32.db");
}

TEST(Categories, TableOrderAndDisplayNames)
{
    FakePlatform fake;
    DiskCleaner cleaner(fake);
    const auto cats = cleaner.get_categories();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"temp", "\U0001F4C1 临时文件"},
        {"prefetch", "\u26A1 预读取文件"},
        {"recycle_bin", "\U0001F5D1\uFE0F 回收站"},
        {"downloads", "\U0001F4E5 下载文件夹(30天前)"},
        {"thumbnails", "\U0001F5BC\uFE0F 缩略图缓存"},
        {"windows_logs", "\U0001F4CB Windows日志"},
        {"browser_cache", "\U0001F310 浏览器缓存"},
        {"system_cache", "\U0001F4BE 系统缓存"},
        {"old_updates", "\U0001F504 旧版Windows更新"},
        {"large_files", "\U0001F4CA 大型文件扫描"},
        {"duplicate_files", "\U0001F4C4 重复文件查找"},
        {"empty_folders", "\U0001F4C2 空文件夹清理"},
        {"software_cache", "\U0001F4BB 软件缓存清理"},
        {"memory_dumps", "\U0001F4BE 内存转储文件"},
    };
    EXPECT_EQ(cats, expected);
    EXPECT_EQ(cleaner.get_category_name("browser_cache"), "\U0001F310 浏览器缓存");
    // An unknown key, the empty one included, comes back unchanged rather than as an error.
    EXPECT_EQ(cleaner.get_category_name("no_such_key"), "no_such_key");
    EXPECT_EQ(cleaner.get_category_name(""), "");

    std::vector<std::string> system_only;
    // Collecting in table order lets one comparison check both which categories carry the flag and
    // the order in which they stand.
    for (const Category& c : category_table()) {
        if (c.system_only)
            system_only.push_back(c.key);
    }
    EXPECT_EQ(system_only, (std::vector<std::string>{"prefetch", "windows_logs", "old_updates", "memory_dumps"}));
}

TEST(Drives, ComeFromTheEnumerationInItsOrder)
{
    FakePlatform fake;
    fake.drive_roots = std::vector<std::string>{"C:\\", "D:\\", "Z:\\"};
    DiskCleaner cleaner(fake);
    EXPECT_EQ(cleaner.all_drives(), (std::vector<std::string>{"C:\\", "D:\\", "Z:\\"}));
}

TEST(Drives, ProbeAToZWhenTheEnumerationIsMissingOrFails)
{
    FixtureTree tree;
    tree.make_dir("D");
    tree.make_dir("Q");
    for (int variant = 0; variant < 2; ++variant) {
        FakePlatform fake;
        // Q is mapped before D, so the expected order D, Q has to come from trying the letters in
        // turn and not from the order of mapping.
        fake.map_drive('Q', tree.windows_path("Q"));
        fake.map_drive('D', tree.windows_path("D"));
        fake.map_drive('M', tree.windows_path("missing"));  // mapped, but not there
        if (variant == 0)
            fake.drive_enumeration_missing = true;
        else
            fake.drive_enumeration_fails = true;
        DiskCleaner cleaner(fake);
        EXPECT_EQ(cleaner.all_drives(), (std::vector<std::string>{"D:\\", "Q:\\"})) << variant;
    }
}

TEST(SystemDrive, ComesFromSystemDriveWithADefault)
{
    struct Case { std::optional<std::string> value; const char* root; };
    const Case cases[] = {
        {std::nullopt, "C:\\"}, {std::string("D:"), "D:\\"}, {std::string("E:\\"), "E:\\"},
        {std::string("garbage"), "C:\\"}, {std::string("1:"), "C:\\"},
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        fake.set_env("SystemDrive", c.value);
        DiskCleaner cleaner(fake);
        EXPECT_EQ(cleaner.c_drive(), c.root);
        EXPECT_EQ(cleaner.current_drive(), c.root);  // the selected drive starts there
    }
}

TEST(SystemDrive, TestAddsTheMissingBackslashAndComparesExactly)
{
    FakePlatform fake;
    fake.set_env("SystemDrive", std::string("D:"));
    DiskCleaner cleaner(fake);
    EXPECT_TRUE(cleaner.is_system_drive("D:\\"));
    EXPECT_TRUE(cleaner.is_system_drive("D:"));
    EXPECT_FALSE(cleaner.is_system_drive("C:\\"));
    EXPECT_FALSE(cleaner.is_system_drive("d:\\"));  // exact text comparison
    EXPECT_FALSE(cleaner.is_system_drive(""));
}

TEST(DiskCleanerState, SelectedDriveAndCancelFlag)
{
    FakePlatform fake;
    DiskCleaner cleaner(fake);
    EXPECT_FALSE(cleaner.scan_canceled());
    // Selecting a drive changes current_drive() alone; c_drive() must still answer with the system
    // drive.
    cleaner.set_current_drive("D:\\");
    EXPECT_EQ(cleaner.current_drive(), "D:\\");
    EXPECT_EQ(cleaner.c_drive(), "C:\\");
    cleaner.cancel_scan();
    EXPECT_TRUE(cleaner.scan_canceled());
}
