// Which folders of the browsers' profiles the browser-cache category takes.
#include "BrowserProfiles.h"
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// The paths below are built from this one, and constants of one source file are initialised in the
// order they are written, so it has to come first.
const std::string kLocal = "C:\\Users\\me\\AppData\\Local";
const std::string kChrome = kLocal + "\\Google\\Chrome\\User Data";
const std::string kEdge = kLocal + "\\Microsoft\\Edge\\User Data";
const std::string kFirefox = kLocal + "\\Mozilla\\Firefox\\Profiles";

// d.file comes first because an ofstream creates no folders. Binary mode keeps the bytes as given
// on Windows as well.
void write_text(FixtureDrive& d, const std::string& path, const std::string& text)
{
    d.file(path, 0);
    std::ofstream(d.native(path), std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST(BrowserProfiles, ChromiumProfilesAreTheNamedFoldersAndThoseLocalStateNames)
{
    // An absent local_state stands for a browser folder without that file.
    struct Case {
        const char* what;
        std::vector<std::string> listed;
        std::optional<std::string> local_state;
        std::vector<std::string> expected;
    };
    // Among the listed folders, Default, Guest Profile and "Profile " followed by digits alone are
    // taken, with case mattering: "default" and "Profile 1a" are not. Names found only in Local
    // State come after those, and Default, which is in both, appears once. A name with a
    // separator, a colon, "..", or a dot or space at its end is refused, since Windows would not
    // read it as a plain folder of that name. Damaged JSON, or an array where an object belongs,
    // leaves just the listed names.
    const Case cases[] = {
        {"the usual names", {"Crashpad", "Default", "Profile 1", "Profile 12", "Guest Profile", "System Profile"},
         std::nullopt, {"Default", "Profile 1", "Profile 12", "Guest Profile"}},
        {"almost profile names", {"Profile", "Profile x", "Profile 1a", "default", "Profile -1"}, std::nullopt, {}},
        {"named in Local State", {"Default"},
         R"({"profile": {"info_cache": {"Default": {}, "Work": {"name": "w"}, "Profile 3": {}}}})",
         {"Default", "Profile 3", "Work"}},
        {"names that are no single folder",
         {},
         R"({"profile": {"info_cache": {"..": {}, "a\\b": {}, "a/b": {}, "C:": {}, "": {}, "x.": {}, "y ": {}, "ok": {}}}})",
         {"ok"}},
        {"a damaged Local State", {"Default"}, R"({"profile": {"info_cache": {"Work": )", {"Default"}},
        {"info_cache of the wrong shape", {"Default"}, R"({"profile": {"info_cache": ["Work"]}})", {"Default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BrowserProfiles::chromium_profiles(c.listed, c.local_state), c.expected);
    }
}

TEST(BrowserProfiles, EveryProfilesCachesAreMeasuredAndCleanedAndNothingElse)
{
    FixtureDrive d;
    // In JSON the last key reads ..\Evil, which would lead out of "User Data" to the folder
    // Chrome\Evil; one of the kept files lies there.
    write_text(d, kChrome + "\\Local State", R"({"profile": {"info_cache": {"Default": {}, "Work": {}, "..\\Evil": {}}}})");
    // Eleven files of 4 bytes, so 44 bytes in all. Profile 2 and Guest Profile are found by their
    // names alone, Work only through Local State.
    const std::vector<std::string> taken = {
        kChrome + "\\Default\\Cache\\Cache_Data\\data_0",
        kChrome + "\\Profile 2\\Cache\\Cache_Data\\data_1",
        kChrome + "\\Guest Profile\\Cache\\index",
        kChrome + "\\Work\\Cache\\Cache_Data\\f_1",
        kEdge + "\\Profile 1\\Cache\\Cache_Data\\data_2",
        kFirefox + "\\a.default-release\\cache2\\entries\\e1",
        kFirefox + "\\a.default-release\\startupCache\\startupCache.8.little",
        kFirefox + "\\a.default-release\\thumbnails\\t.png",
        kFirefox + "\\a.default-release\\jumpListCache\\j.ico",
        kFirefox + "\\a.default-release\\shader-cache\\s.bin",
        kFirefox + "\\b.work\\cache2\\entries\\e2",
    };
    // A cache folder's name has to match whole, so cache2.bak stays, and so does a cache2 under
    // Roaming, although its profile has the same name as one under Local.
    const std::vector<std::string> kept = {
        kChrome + "\\Default\\History",
        kChrome + "\\Default\\Code Cache\\js\\x",
        kChrome + "\\System Profile\\Cache\\s",  // named nowhere
        kChrome + "\\Evil\\Cache\\e",            // named only through ".."
        kLocal + "\\Google\\Chrome\\Evil\\Cache\\e",
        kFirefox + "\\a.default-release\\places.sqlite",
        kFirefox + "\\a.default-release\\cache2.bak\\x",
        "C:\\Users\\me\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\a.default-release\\cache2\\r",
    };
    for (const std::string& f : taken)
        d.file(f, 4);
    for (const std::string& f : kept)
        d.file(f, 4);

    DiskCleaner cleaner(d.fake);
    const auto count = static_cast<std::int64_t>(taken.size());
    // The scan has to come before the clean, which leaves it nothing to measure.
    EXPECT_TRUE(measured(cleaner.scan_browser_cache(), count, 4 * taken.size()));
    EXPECT_TRUE(cleaned(cleaner.clean_category("browser_cache"), count, 4 * taken.size()));
    for (const std::string& f : taken)
        EXPECT_FALSE(d.exists(f)) << f;
    for (const std::string& f : kept)
        EXPECT_TRUE(d.exists(f)) << f;
    // The cache folder goes along with its contents, but the profile's folder stays, even b.work,
    // which held nothing but its cache.
    EXPECT_FALSE(d.exists(kFirefox + "\\a.default-release\\cache2"));
    EXPECT_TRUE(d.exists(kFirefox + "\\b.work"));
}

TEST(BrowserProfiles, ARunningFirefoxKeepsTheCachesOfAllItsProfilesAndIsNamedOnce)
{
    FixtureDrive d;
    d.file(kFirefox + "\\a.default\\cache2\\e", 4);
    d.file(kFirefox + "\\b.work\\startupCache\\s", 4);
    d.file(kChrome + "\\Default\\Cache\\c", 4);
    d.file(kChrome + "\\Profile 1\\Cache\\c", 4);
    d.fake.running = {"firefox.exe", "chrome.exe"};
    DiskCleaner cleaner(d.fake);
    // A running browser does not change what is measured: all four files count, 16 bytes. Only the
    // clean passes them over.
    EXPECT_TRUE(measured(cleaner.scan_browser_cache(), 4, 16));
    const CleanResult result = cleaner.clean_browser_cache();
    ASSERT_TRUE(result.ok());
    // One name for each browser, though each has two profiles with a cache.
    EXPECT_EQ(result->skipped, (std::vector<std::string>{"Chrome", "Firefox"}));
    EXPECT_TRUE(cleaned(*result, 0, 0));
    EXPECT_TRUE(d.exists(kFirefox + "\\a.default\\cache2\\e"));
    EXPECT_TRUE(d.exists(kFirefox + "\\b.work\\startupCache\\s"));

    // The same cleaner is used again, so what is running has to be looked up at each clean and not
    // remembered from the first.
    d.fake.running = {"chrome.exe"};
    const CleanResult later = cleaner.clean_browser_cache();
    ASSERT_TRUE(later.ok());
    EXPECT_EQ(later->skipped, std::vector<std::string>{"Chrome"});
    // The two Firefox files of 4 bytes each; both Chrome profiles are still held back.
    EXPECT_TRUE(cleaned(*later, 2, 8));
    EXPECT_TRUE(d.exists(kChrome + "\\Profile 1\\Cache\\c"));
}

TEST(BrowserProfiles, ALocalStateThatIsALinkIsNotRead)
{
    FixtureDrive d;
    // "Secret" is not one of the usual profile names, so its cache could be taken only if this
    // file were read through the link.
    write_text(d, "C:\\elsewhere\\state.json", R"({"profile": {"info_cache": {"Secret": {}}}})");
    // This also creates the "User Data" folder, which must exist before the link can be put in it.
    d.file(kChrome + "\\Secret\\Cache\\s", 4);
    std::error_code ec;
    // With the error code the call does not throw, so a system that refuses the link, as Windows
    // may without the right to make one, skips the test instead of failing it.
    std::filesystem::create_symlink(d.native("C:\\elsewhere\\state.json"), d.native(kChrome + "\\Local State"), ec);
    if (ec)
        GTEST_SKIP() << "this system cannot make file links here: " << ec.message();
    DiskCleaner cleaner(d.fake);
    EXPECT_TRUE(measured(cleaner.scan_browser_cache(), 0, 0));
    EXPECT_TRUE(cleaned(cleaner.clean_browser_cache(), 0, 0));
    EXPECT_TRUE(d.exists(kChrome + "\\Secret\\Cache\\s"));
}

TEST(BrowserProfiles, AProfileFolderThatIsALinkIsPassedOver)
{
    // Local State is a file anyone may write: a name in it must not lead the
    // clean through a link out of the browser's folder, to a user's own
    // "Cache" or "thumbnails" folder.
    FixtureDrive d;
    write_text(d, kChrome + "\\Local State", R"({"profile": {"info_cache": {"Default": {}, "Docs": {}}}})");
    d.file(kChrome + "\\Default\\Cache\\data_0", 4);
    d.file("C:\\Users\\me\\Documents\\Cache\\notes.txt", 7);
    d.file("C:\\Users\\me\\Pictures\\thumbnails\\holiday.png", 9);
    // Links are created inside existing folders only, so the Profiles folder is made before
    // pics.default is put in it.
    d.dir(kFirefox);
    if (!d.dir_link(kChrome + "\\Docs", "C\\Users\\me\\Documents") ||
        !d.dir_link(kFirefox + "\\pics.default", "C\\Users\\me\\Pictures"))
        GTEST_SKIP() << "this system can make no folder link (Wine 8 cannot)";
    DiskCleaner cleaner(d.fake);
    // Only data_0 with its 4 bytes. The other files differ in length, so a wrong total tells which
    // link was followed: 11 would mean Docs and 13 pics.default.
    EXPECT_TRUE(measured(cleaner.scan_browser_cache(), 1, 4));
    EXPECT_TRUE(cleaned(cleaner.clean_browser_cache(), 1, 4));
    EXPECT_FALSE(d.exists(kChrome + "\\Default\\Cache\\data_0"));
    EXPECT_TRUE(d.exists("C:\\Users\\me\\Documents\\Cache\\notes.txt"));
    EXPECT_TRUE(d.exists("C:\\Users\\me\\Pictures\\thumbnails\\holiday.png"));
}
