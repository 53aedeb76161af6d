#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "RemovalGate.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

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
