#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "RemovalGate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

const char* const kTemp = "C:\\Windows\\Temp";
const char* const kChromeCache = "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache";

}  // namespace

// What the user keeps stays, whichever clean walks over it; everything
// else goes as before, and a kept file is no failure.
TEST(RemovalGateTest, KeepsExcludedPathsAndEverythingBelowThem)
{
    struct Case {
        const char* what;
        std::vector<std::string> exclusions;
        std::vector<std::string> kept;
        std::vector<std::string> gone;
    };
    const std::string t = kTemp;
    const Case cases[] = {
        {"a file and a folder", {t + "\\keep.tmp", t + "\\Keep"},
         {t + "\\keep.tmp", t + "\\Keep\\a.tmp", t + "\\Keep\\deep\\b.tmp"},
         {t + "\\Keeper.tmp", t + "\\other\\c.tmp", t + "\\x.tmp"}},
        {"letters without case, a trailing backslash", {"c:\\windows\\temp\\KEEP\\"},
         {t + "\\Keep\\a.tmp", t + "\\Keep\\deep\\b.tmp"},
         {t + "\\keep.tmp", t + "\\Keeper.tmp", t + "\\other\\c.tmp", t + "\\x.tmp"}},
        {"nothing excluded", {}, {},
         {t + "\\keep.tmp", t + "\\Keep\\a.tmp", t + "\\Keep\\deep\\b.tmp", t + "\\Keeper.tmp",
          t + "\\other\\c.tmp", t + "\\x.tmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureDrive drive;
        for (const auto& p : c.kept)
            drive.file(p, 10);
        for (const auto& p : c.gone)
            drive.file(p, 10);
        RemovalGate gate(drive.fake);
        gate.set_exclusions(c.exclusions);
        DiskCleaner cleaner(gate);
        std::ostringstream console;
        cleaner.set_console(console);
        const CleanResult result = cleaner.clean_temp_files();
        ASSERT_TRUE(result.ok());
        for (const auto& p : c.kept)
            EXPECT_TRUE(drive.exists(p)) << p;
        for (const auto& p : c.gone)
            EXPECT_FALSE(drive.exists(p)) << p;
        EXPECT_TRUE(cleaned(*result, static_cast<std::int64_t>(c.gone.size()), 10 * c.gone.size(), 0));
        EXPECT_EQ(drive.exists(t + "\\other"), false);
    }
}

// A tree that goes as a whole keeps the kept file, and the folders that
// hold it.
TEST(RemovalGateTest, AKeptFileStaysInsideATreeThatGoesAsAWhole)
{
    FixtureDrive drive;
    const std::string cache = kChromeCache;
    drive.file(cache + "\\Cache_Data\\f_000001", 100);
    drive.file(cache + "\\Cache_Data\\f_000002", 100);
    drive.file(cache + "\\index", 100);
    RemovalGate gate(drive.fake);
    gate.set_exclusions({cache + "\\Cache_Data\\f_000002"});
    DiskCleaner cleaner(gate);
    ASSERT_TRUE(cleaner.clean_browser_cache().ok());
    EXPECT_TRUE(drive.exists(cache + "\\Cache_Data\\f_000002"));
    EXPECT_FALSE(drive.exists(cache + "\\Cache_Data\\f_000001"));
    EXPECT_FALSE(drive.exists(cache + "\\index"));
}

// A kept read-only file is not even made writable.
TEST(RemovalGateTest, AKeptFileIsNotTouched)
{
    FixtureDrive drive;
    const std::string kept = std::string(kTemp) + "\\ro.tmp";
    drive.file(kept, 10);
    drive.set_read_only(kept);
    RemovalGate gate(drive.fake);
    gate.set_exclusions({kept});
    const Status cleared = gate.clear_read_only(kept);
    ASSERT_FALSE(cleared.ok());
    EXPECT_TRUE(cleared.error().excluded);
    EXPECT_FALSE(cleared.error().permission_denied);
    const auto info = drive.fake.file_info(kept);
    ASSERT_TRUE(info.ok());
    EXPECT_TRUE(info->read_only);
    const Status removed = gate.remove_file(kept);
    ASSERT_FALSE(removed.ok());
    EXPECT_TRUE(removed.error().excluded);
    EXPECT_TRUE(drive.exists(kept));
}

// Showing an item removes nothing, so a kept item is shown like any other;
// what the system answers comes back unchanged.
TEST(RemovalGateTest, ShowingAnItemReachesTheSystemEvenWhenItIsKept)
{
    FixtureDrive drive;
    const std::string kept = std::string(kTemp) + "\\keep.tmp";
    drive.file(kept, 10);
    RemovalGate gate(drive.fake);
    gate.set_exclusions({kept});
    struct Case {
        const char* what;
        std::string path;
        bool fails_to_start;
        bool shown;
    };
    const Case cases[] = {
        {"a kept file", kept, false, true},
        {"an item that is gone, in a folder that is there", std::string(kTemp) + "\\gone.tmp", false, true},
        {"a drive root", "C:\\", false, true},
        {"a folder that is gone", std::string(kTemp) + "\\Gone\\x.tmp", false, false},
        {"a drive that is not there", "Q:\\x.tmp", false, false},
        {"a relative path", "Windows\\Temp\\keep.tmp", false, false},
        {"a file manager that cannot start", kept, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive.fake.show_in_folder_fails = c.fails_to_start;
        const std::size_t before = drive.fake.shown_paths().size();
        const Status shown = gate.show_in_folder(c.path);
        EXPECT_EQ(shown.ok(), c.shown);
        const auto paths = drive.fake.shown_paths();
        ASSERT_EQ(paths.size(), before + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(paths.back(), c.path);
        }
    }
    EXPECT_TRUE(drive.exists(kept));
}

// The clean walks resolved folders; the user may name the same file through
// a link, in other letter case, or with the dots and blanks Windows drops
// from a name. Each spelling keeps the file, and only that file.
TEST(RemovalGateTest, AKeptPathIsKeptHoweverItIsSpelt)
{
    struct Case {
        const char* what;
        std::string exclusion;
        std::string kept;
        bool through_link;
    };
    const std::string t = kTemp;
    const Case cases[] = {
        {"other case, letters beyond ASCII", "C:\\WINDOWS\\TEMP\\\xC3\x89T\xC3\x89\\REPORT.DOCX",
         t + "\\\xC3\xA9t\xC3\xA9\\report.docx", false},
        {"other case, a folder beyond ASCII", "c:\\windows\\temp\\\xD0\x9F\xD0\xA0\xD0\x9E\xD0\x95\xD0\x9A\xD0\xA2",
         t + "\\\xD0\xBF\xD1\x80\xD0\xBE\xD0\xB5\xD0\xBA\xD1\x82\\plan.txt", false},
        {"a trailing dot and blank", t + "\\keep.tmp. ", t + "\\keep.tmp", false},
        {"a trailing dot on a folder", t + "\\Keep.", t + "\\Keep\\deep\\a.tmp", false},
        {"through a link to the folder", "C:\\Users\\me\\to-temp\\keep.tmp", t + "\\keep.tmp", true},
        {"through a link above the folder", "C:\\Users\\me\\to-windows\\Temp\\sub\\keep.tmp",
         t + "\\sub\\keep.tmp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureDrive drive;
        drive.file(c.kept, 10);
        drive.file(t + "\\gone.tmp", 10);
        if (c.through_link && (!drive.dir_link("C:\\Users\\me\\to-temp", "C\\Windows\\Temp") ||
                               !drive.dir_link("C:\\Users\\me\\to-windows", "C\\Windows"))) {
            std::cout << "skipped: this system makes no folder link (Wine 8)\n";
            continue;
        }
        RemovalGate gate(drive.fake);
        EXPECT_TRUE(gate.set_exclusions({c.exclusion}).empty());
        DiskCleaner cleaner(gate);
        std::ostringstream console;
        cleaner.set_console(console);
        ASSERT_TRUE(cleaner.clean_temp_files().ok());
        EXPECT_TRUE(drive.exists(c.kept)) << c.kept;
        EXPECT_FALSE(drive.exists(t + "\\gone.tmp"));
    }
}

// A kept link is the link: it stays, and what it points to is not kept by it.
TEST(RemovalGateTest, AKeptLinkIsTheLinkItself)
{
    FixtureDrive drive;
    const std::string cache = kChromeCache;
    drive.file(cache + "\\data\\inside.tmp", 10);
    if (!drive.dir_link(cache + "\\link", drive.relative(cache + "\\data")))
        GTEST_SKIP() << "this system makes no folder link (Wine 8)";
    RemovalGate gate(drive.fake);
    EXPECT_TRUE(gate.set_exclusions({cache + "\\LINK"}).empty());
    DiskCleaner cleaner(gate);
    ASSERT_TRUE(cleaner.clean_browser_cache().ok());
    EXPECT_TRUE(fs::is_symlink(drive.native(cache + "\\link")));
    EXPECT_FALSE(drive.exists(cache + "\\data\\inside.tmp"));
}

// A kept path that names nothing is said, so that nobody believes it
// protects a file; it is kept all the same. A deleted file named by where
// it was names an item of the bin.
TEST(RemovalGateTest, KeptPathsThatNameNothingAreSaid)
{
    FixtureDrive drive;
    const std::string t = kTemp;
    drive.file(t + "\\there.tmp", 10);
    drive.fake.recycle_bin_items = std::vector<RecycleBinItem>{
        {"C:\\$Recycle.Bin\\S-1\\$RAB12.txt", 4, std::string("C:\\Users\\me\\Desktop\\plan.txt")}};
    RemovalGate gate(drive.fake);
    const std::vector<std::string> nothing = gate.set_exclusions({
        t + "\\there.tmp",
        t + "\\THERE.TMP",
        t + "\\missing.tmp",
        "C:\\No\\Such\\Folder\\x.tmp",
        "c:\\users\\me\\desktop\\PLAN.TXT",
        "C:\\$Recycle.Bin\\S-1\\$RAB12.txt",
        "Q:\\x.tmp",
    });
    EXPECT_EQ(nothing, (std::vector<std::string>{t + "\\missing.tmp", "C:\\No\\Such\\Folder\\x.tmp", "Q:\\x.tmp"}));
    EXPECT_TRUE(gate.is_excluded(t + "\\missing.tmp"));
    EXPECT_TRUE(gate.is_excluded("C:\\No\\Such\\Folder\\x.tmp"));
}

// The bin is emptied item by item: an item stays when it was deleted from a
// kept place, lies in one, or holds a kept path; the rest goes as before,
// and what stays is neither removed nor failed.
TEST(RemovalGateTest, TheBinKeepsTheItemsOfKeptPlaces)
{
    const RecycleBinItem a{"C:\\$Recycle.Bin\\S-1\\$RA1.txt", 100, std::string("C:\\Users\\me\\Desktop\\a.txt")};
    const RecycleBinItem b{"C:\\$Recycle.Bin\\S-1\\$RB2.txt", 200, std::string("C:\\Users\\me\\Documents\\b.txt")};
    const RecycleBinItem c{"C:\\$Recycle.Bin\\S-1\\$RC3", 300, std::string("C:\\Users\\me\\old")};
    const RecycleBinItem d{"D:\\$Recycle.Bin\\S-1\\$RD4.bin", 400, std::nullopt};
    const RecycleBinItem e{"C:\\$Recycle.Bin\\S-1\\$RE5.txt", 500, std::string("C:\\Users\\me\\\xC3\xA9t\xC3\xA9\\x.txt")};
    struct Case {
        const char* what;
        std::vector<std::string> exclusions;
        std::vector<std::string> stay;  // places in the bin
    };
    const Case cases[] = {
        {"nothing kept", {}, {}},
        {"the whole drive", {"C:\\"}, {a.path, b.path, c.path, e.path}},
        {"an original place", {"C:\\Users\\me\\Desktop\\a.txt"}, {a.path}},
        {"a folder above it, in other case", {"c:\\users\\ME\\documents"}, {b.path}},
        {"other case beyond ASCII", {"C:\\Users\\me\\\xC3\x89T\xC3\x89"}, {e.path}},
        {"a place in the bin", {"D:\\$Recycle.Bin\\S-1\\$RD4.bin"}, {d.path}},
        {"a path inside a deleted folder", {"C:\\Users\\me\\old\\notes\\keep.txt"}, {c.path}},
        {"a neighbour with a longer name", {"C:\\Users\\me\\Desktop\\a.tx"}, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        FixtureDrive drive;
        drive.add_drive('D');
        drive.fake.recycle_bin_items = std::vector<RecycleBinItem>{a, b, c, d, e};
        RemovalGate gate(drive.fake);
        gate.set_exclusions(cs.exclusions);
        DiskCleaner cleaner(gate);
        const CleanSummary cleaned = cleaner.clean_category("recycle_bin");
        std::vector<std::string> stayed;
        for (const RecycleBinItem& item : *drive.fake.recycle_bin_items)
            stayed.push_back(item.path);
        EXPECT_EQ(stayed, cs.stay);
        EXPECT_EQ(cleaned.cleaned_count, static_cast<std::int64_t>(5 - cs.stay.size()));
        EXPECT_EQ(cleaned.failed, 0);
    }
}
