/*
 * Checks which folders the cleaner takes as its locations, and that scanning and cleaning agree
 * about them when a path runs through links, is spelled oddly, lies on a network share or names a
 * folder too valuable to empty. A typical case builds a FixtureDrive, plants files of chosen
 * sizes, sets TEMP, TMP, APPDATA or the home, and only then runs a DiskCleaner over the fake
 * platform. measured() and cleaned() compare the file count and the bytes, and the disk is looked
 * at afterwards to see what stayed. Because the sizes within a case differ, a wrong total tells
 * which file was wrongly taken or left out. Scans come before cleans, as a clean removes what the
 * scan would count. PreciousFolders is also tested alone, on plain paths with no disk behind them.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "SwappingPlatform.h"
#include "PreciousFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace sorvane {
// A finding in a failure message as its reason, not as bytes.
void PrintTo(const PreciousFolders::Finding& finding, std::ostream* out)
{
    *out << PreciousFolders::reason(finding);
}
}  // namespace sorvane

namespace {

constexpr std::int64_t kOld = 40LL * 86400;  // seconds: old enough for the downloads rule
// Spelled through C:\Users on purpose: in the tests that turn C:\Users into a link, this path
// crosses the link while the files lie elsewhere.
constexpr const char* kUserTemp = "C:\\Users\\me\\AppData\\Local\\Temp";

// Runs `f` with standard output captured into `out`.
template <typename F>
auto printing(F f, std::string& out)
{
    ::testing::internal::CaptureStdout();
    // The result is held in a variable because the capture can be read only after `f` has run, and
    // reading it also ends the capture. `f` must therefore return a value; a lambda returning void
    // would not compile here.
    auto result = f();
    out = ::testing::internal::GetCapturedStdout();
    return result;
}

// Counts matches that do not overlap: "aa" is found twice in "aaaa", since each search starts
// behind the previous match. `part` must not be empty, as the search moves on by its length. The
// comparison is by bytes, which suits the UTF-8 messages searched below.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size()))
        ++n;
    return n;
}

// C:\Users made a link to D:\Profiles, where the profile really lies: the
// setup of a profile moved to another drive by a junction.
bool link_users_to_another_drive(FixtureDrive& d)
{
    // The order matters: the target is made first, then the real C:\Users is removed with all it
    // holds, since a link cannot take a name still in use. The link's target is given relative to
    // the fixture's tree, where each drive is a folder, hence "D\Profiles" without a colon. False
    // means that no link could be made; C:\Users is gone by then, so the caller has to give up the
    // fixture.
    d.add_drive('D');
    d.dir("D:\\Profiles\\me");
    fs::remove_all(d.native("C:\\Users"));
    return d.dir_link("C:\\Users", "D\\Profiles");
}

// One category and the files that belong to it. The key goes to both get_category_info() and
// clean_category(), so both are held to the same list.
struct Planted {
    const char* key;
    std::vector<std::string> files;  // where they really lie
};

}  // namespace

// --- links above a location ----------------------------------------------------------

TEST(Locations, AProfileBehindALinkIsScannedAndCleanedAlike)
{
    FixtureDrive d;
    if (!link_users_to_another_drive(d))
        GTEST_SKIP() << "this system cannot make directory links here";
    // TEMP keeps the C: spelling although the files are planted on D:, so the location is found
    // only if the link above it is resolved.
    d.fake.set_env("TEMP", std::string(kUserTemp));
    const std::string local = "D:\\Profiles\\me\\AppData\\Local";
    const Planted planted[] = {
        {"temp", {local + "\\Temp\\a.tmp", local + "\\Temp\\sub\\b.tmp"}},
        {"downloads", {"D:\\Profiles\\me\\Downloads\\old.zip"}},
        {"thumbnails", {local + "\\Microsoft\\Windows\\Explorer\\thumbcache_256.db"}},
        {"browser_cache", {local + "\\Google\\Chrome\\User Data\\Default\\Cache\\data_0",
                           local + "\\Microsoft\\Edge\\User Data\\Default\\Cache\\Cache_Data\\f_1"}},
        {"system_cache", {local + "\\Microsoft\\Windows\\INetCache\\IE\\x.htm"}},
    };
    // Sizes double from file to file, so each sum stands for one set of files. The seven files get
    // 2, 4, 8, 16, 32, 64 and 128 bytes: "temp" must come to 2 + 4 = 6 and "browser_cache" to 32 +
    // 64 = 96. All are given the age kOld because the downloads rule asks for it.
    std::uint64_t size = 1;
    for (const Planted& p : planted) {
        for (const std::string& f : p.files)
            d.file(f, size *= 2, kOld);
    }
    DiskCleaner cleaner(d.fake);
    // Starts the doubling again, so that walking the same table in the same order gives back the
    // sizes planted above. Reordering or skipping entries in one loop only would break the sums.
    size = 1;
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.key);
        std::uint64_t bytes = 0;
        for (std::size_t i = 0; i < p.files.size(); ++i)
            bytes += size *= 2;
        const auto count = static_cast<std::int64_t>(p.files.size());
        EXPECT_TRUE(measured(cleaner.get_category_info(p.key), count, bytes));
        std::string out;
        // The same count and bytes are expected as from the scan just before: what was promised is
        // what gets freed. The printed text is captured only to keep it out of the test's own
        // output.
        EXPECT_TRUE(cleaned(printing([&] { return cleaner.clean_category(p.key); }, out), count, bytes));
        for (const std::string& f : p.files)
            EXPECT_FALSE(d.exists(f)) << f;
    }
    EXPECT_TRUE(d.exists(local + "\\Temp"));  // a location itself stays
}

TEST(Locations, ABrowserProfileFolderBehindALinkIsScannedAndCleanedAlike)
{
    FixtureDrive d;
    d.add_drive('D');
    const std::string cache = "D:\\ChromeData\\Default\\Cache";
    // With 3, 5 and 7 bytes the expected 8 can only be the two cache files; taking in History as
    // well would give 15.
    d.file(cache + "\\data_0", 3);
    d.file(cache + "\\index\\data_1", 5);
    d.file("D:\\ChromeData\\Default\\History", 7);  // beside the cache: never the cache's
    // Here the link lies deep inside the profile, at the browser's data folder, rather than at
    // C:\Users. The part below it, Default\Cache, is real, so the location itself is not a link
    // and stays valid.
    if (!d.dir_link("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data", "D\\ChromeData"))
        GTEST_SKIP() << "this system cannot make directory links here";
    DiskCleaner cleaner(d.fake);
    EXPECT_TRUE(measured(cleaner.scan_browser_cache(), 2, 8));
    EXPECT_TRUE(cleaned(cleaner.clean_browser_cache(), 2, 8));
    // The cache folder goes with its content, unlike the temporary folder, which stays when it is
    // emptied.
    EXPECT_FALSE(d.exists(cache));
    EXPECT_TRUE(d.exists("D:\\ChromeData\\Default\\History"));
}

TEST(Locations, ALocationThatIsALinkOrLeadsOffEveryDriveIsMissing)
{
    struct Case { const char* name; const char* link; const char* target; };
    const Case cases[] = {
        // TEMP itself is a link: never followed, wherever it points.
        {"location is a link", "C:\\LinkedTemp", "C\\RealTemp"},
        // The profile lies in a folder that no drive letter reaches: it has
        // no path that a removal could be pinned to.
        {"target on no drive", "C:\\Users", "elsewhere"},
    };
    // Both cases plant the same files, so there is something to find behind either link. Following
    // one would show up as 5 bytes in a scan that must report nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDrive d;
        d.add_drive('D');
        d.file("C:\\RealTemp\\a.tmp", 5);
        // Written through the tree, not through a drive: "elsewhere" lies beside the drive
        // folders, and so no drive letter leads to it.
        d.tree.write_file("elsewhere\\me\\AppData\\Local\\Temp\\b.tmp", 5);
        d.tree.write_file("elsewhere\\me\\Downloads\\old.zip", 5, kOld);
        // The fixture's own folder has to make way before a link can take its name. C:\LinkedTemp
        // is a new name and needs no such step.
        if (std::string(c.link) == "C:\\Users")
            fs::remove_all(d.native("C:\\Users"));
        if (!d.dir_link(c.link, c.target))
            GTEST_SKIP() << "this system cannot make directory links here";
        // In the first case TEMP is the link itself. In the second it is a path below the link, so
        // the last folder is real and only its resolved place, outside every drive, rules it out.
        d.fake.set_env("TEMP", std::string(std::string(c.link) == "C:\\Users" ? kUserTemp : c.link));
        DiskCleaner cleaner(d.fake);
        cleaner.set_current_drive("D:\\");  // only the TEMP location is in play
        EXPECT_TRUE(measured(cleaner.scan_temp_files(), 0, 0));
        EXPECT_TRUE(measured(cleaner.scan_downloads(), 0, 0));
        std::string out;
        EXPECT_TRUE(cleaned(printing([&] { return cleaner.clean_temp_files(); }, out), 0, 0));
        EXPECT_TRUE(cleaned(cleaner.clean_downloads(), 0, 0));
        // Zero counts alone would not show that nothing was touched, so each file is looked for
        // where it really lies.
        EXPECT_TRUE(d.exists("C:\\RealTemp\\a.tmp"));
        EXPECT_TRUE(d.tree.exists("elsewhere\\me\\AppData\\Local\\Temp\\b.tmp"));
        EXPECT_TRUE(d.tree.exists("elsewhere\\me\\Downloads\\old.zip"));
    }
}

#ifndef _WIN32
TEST(Locations, ALinkSwappedInBelowAResolvedLocationIsStillRefused)
{
    struct Case { const char* key; const char* location; };
    const Case cases[] = {
        {"temp", "AppData\\Local\\Temp"},
        {"browser_cache", "AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache"},
        {"system_cache", "AppData\\Local\\Microsoft\\Windows\\INetCache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FixtureDrive d;
        // Required rather than skipped: this test is built only for systems other than Windows,
        // and a missing link would leave nothing to test.
        ASSERT_TRUE(link_users_to_another_drive(d));
        // The engine works on the resolved path: that is where the swap happens.
        const std::string folder = std::string("D:\\Profiles\\me\\") + c.location + "\\sub";
        // Both files have the same name and size, so a removal that went by path through the
        // swapped folder would find a match outside and delete it.
        d.file(folder + "\\same.log", 10);
        d.file("C:\\outside\\same.log", 10);
        SwappingPlatform platform(d, folder, "D:\\moved-away");
        // This platform is used in place of d.fake, so it shares none of the drives, home or
        // variables set there and needs its own. Both drives must be mapped, as the path starts on
        // C: and resolves to D:.
        platform.map_drive('C', d.tree.windows_path("C"));
        platform.map_drive('D', d.tree.windows_path("D"));
        platform.set_home(std::string(FixtureDrive::kHome));
        platform.set_env("TEMP", std::string(kUserTemp));
        DiskCleaner cleaner(platform);
        std::string out;
        printing([&] { return cleaner.clean_category(c.key); }, out);
        // Shows that the swap took place during the clean. Without it, the survival of the outside
        // file would prove nothing.
        EXPECT_TRUE(platform.swapped);
        EXPECT_TRUE(d.exists("C:\\outside\\same.log"));
        EXPECT_TRUE(d.exists("D:\\moved-away\\same.log"));  // the real folder went out of reach
    }
}
#endif

// --- spelling of a location ---------------------------------------------------------------

TEST(Locations, ALocationIsNormalisedOnceAndNeverLeavesItsDrive)
{
    // Scan and clean figures are kept apart because the scan also takes in D:\Temp of the current
    // drive, which a clean leaves alone. With TEMP at C:\T the scan finds 1 + 2 = 3 bytes in two
    // files, and the clean frees only the 2 bytes of t.tmp. With TEMP at the root of D: just the 1
    // byte in D:\Temp is left to measure and nothing to clean.
    struct Case {
        const char* temp;
        std::int64_t scan_count;
        std::uint64_t scan_bytes;
        std::int64_t clean_count;
        std::uint64_t clean_bytes;
    };
    // D:\Temp (1 byte) is measured for drive D and never cleaned; C:\T holds 2.
    const Case cases[] = {
        {"C:\\T\\..\\T", 2, 3, 1, 2},       // measured and removed alike
        {"C:\\T\\\\.\\", 2, 3, 1, 2},       // a doubled separator and a "."
        {"C:/T", 2, 3, 1, 2},               // slashes
        {"D:\\T\\..\\..", 1, 1, 0, 0},      // above the drive: the drive root, never temporary files
        {"D:\\..\\..\\..", 1, 1, 0, 0},
        {"D:\\", 1, 1, 0, 0},               // a whole drive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.temp);
        FixtureDrive d;
        d.add_drive('D');
        d.file("D:\\Temp\\d.tmp", 1);
        d.file("C:\\T\\t.tmp", 2);
        // These two files give away a path that climbed too far. Taking the drive root as a
        // location would add 100 bytes; going above it, into the folder that holds the drives,
        // would add 1000.
        d.file("D:\\data.bin", 100);
        d.tree.write_file("above-every-drive.bin", 1000);
        d.fake.set_env("TEMP", std::string(c.temp));
        DiskCleaner cleaner(d.fake);
        cleaner.set_current_drive("D:\\");
        EXPECT_TRUE(measured(cleaner.scan_temp_files(), c.scan_count, c.scan_bytes));
        std::string out;
        EXPECT_TRUE(cleaned(printing([&] { return cleaner.clean_temp_files(); }, out), c.clean_count, c.clean_bytes));
        // t.tmp must be gone exactly in the rows whose TEMP leads to C:\T, and untouched in the
        // others.
        EXPECT_EQ(d.exists("C:\\T\\t.tmp"), c.clean_count == 0);
        EXPECT_TRUE(d.exists("D:\\data.bin"));
        EXPECT_TRUE(d.tree.exists("above-every-drive.bin"));
    }
}

TEST(Locations, AHomeSpelledWithDotsIsMeasuredAndCleanedAlike)
{
    FixtureDrive d;
    d.file("C:\\Users\\me\\Downloads\\old.zip", 4, kOld);
    d.file("C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\Explorer\\thumbcache_1.db", 8);
    // A "." in the middle and two separators at the end. The downloads and thumbnail locations are
    // both built from the home, so both depend on its being normalised before anything is
    // appended.
    d.fake.set_home(std::string("C:\\Users\\.\\me\\\\"));
    DiskCleaner cleaner(d.fake);
    EXPECT_TRUE(measured(cleaner.scan_downloads(), 1, 4));
    EXPECT_TRUE(measured(cleaner.scan_thumbnails(), 1, 8));
    EXPECT_TRUE(cleaned(cleaner.clean_downloads(), 1, 4));
    EXPECT_TRUE(cleaned(cleaner.clean_thumbnails(), 1, 8));
    EXPECT_FALSE(d.exists("C:\\Users\\me\\Downloads\\old.zip"));
    EXPECT_FALSE(d.exists("C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\Explorer\\thumbcache_1.db"));
}

// --- network TEMP ----------------------------------------------------------------------

TEST(Locations, ANetworkTempIsNeitherMeasuredNorCleaned)
{
    // The share is reachable (a UNC path lists on Windows), yet it is on no
    // drive: the scan must not promise space that the clean will not free.
    FixtureDrive d;
    d.add_drive('D');
    d.file("D:\\Temp\\d.tmp", 1);
    d.tree.write_file("share\\Temp\\u.tmp", 7);
    d.fake.map_share("\\\\server\\share", d.tree.windows_path("share"));
    // Makes sure that the file on the share can be reached through the platform. The zero from the
    // clean then comes from the rule about network paths and not from a missing file.
    ASSERT_TRUE(d.fake.file_info("\\\\server\\share\\Temp\\u.tmp").ok());
    for (const char* name : {"TEMP", "TMP"}) {
        SCOPED_TRACE(name);
        // Both variables are cleared first so that the value from the previous round does not
        // linger and each name is tested alone.
        d.fake.set_env("TEMP", std::nullopt);
        d.fake.set_env("TMP", std::nullopt);
        d.fake.set_env(name, std::string("\\\\server\\share\\Temp"));
        DiskCleaner cleaner(d.fake);
        cleaner.set_current_drive("D:\\");
        // Only d.tmp counts. Had the share been measured too, the scan would report 2 files and 8
        // bytes.
        EXPECT_TRUE(measured(cleaner.scan_temp_files(), 1, 1));
        std::string out;
        EXPECT_TRUE(cleaned(printing([&] { return cleaner.clean_temp_files(); }, out), 0, 0));
        EXPECT_TRUE(d.tree.exists("share\\Temp\\u.tmp"));
    }
}

// --- precious folders -------------------------------------------------------------------

TEST(Locations, PreciousFoldersAreKnownByTheirPlaceAndByWhatTheyHold)
{
    using Kind = PreciousFolders::Kind;
    using Finding = PreciousFolders::Finding;
    // Places are plain strings handed in, so this test needs no drive and the folders need not
    // exist. The home is given twice, as it is spelled and where it really lies, and both must be
    // recognised.
    PreciousFolders::Places places;
    places.homes = {"C:\\Users\\me", "E:\\Profiles\\me"};
    places.profile_folders = {"H:\\OS\\Accounts"};  // where the system makes profiles
    places.windows_folders = {"C:\\Windows", "G:\\System\\Windows"};  // G: where a link on C: leads
    places.personal = {"D:\\Stuff\\Docs", "C:\\Users\\me\\Pictures"};  // Documents moved off the profile
    places.program_data = {"F:\\Redirected\\Roaming", "C:\\Users\\me\\.config"};
    const PreciousFolders precious(places);
    struct Case { const char* path; std::optional<Finding> found; };
    // Two kinds of answer: `is` means that the path itself is precious, with no inner path, while
    // `holds` names the precious folder found below it. The difference matters, as the inner path
    // is part of what the user is told.
    const auto is = [](Kind kind) { return std::optional<Finding>(Finding{kind, {}}); };
    const auto holds = [](Kind kind, const char* inside) { return std::optional<Finding>(Finding{kind, inside}); };
    // Names are compared without regard to case and as whole path parts: "h:\os\accounts\BOB"
    // matches, "D:\Stuff2" does not. For personal, system and program folders everything below
    // counts as well, with C:\Windows\Temp as the exception. Program data folders are precious
    // only themselves, because AppData\Local\Temp has to remain cleanable. Program Files counts on
    // any drive, but a Windows folder only if it is among the places given, so D:\Windows\System32
    // yields nothing.
    const Case cases[] = {
        {"C:\\", is(Kind::DriveRoot)},
        {"Q:\\", is(Kind::DriveRoot)},
        {"C:\\Users", is(Kind::UsersFolder)},
        {"D:\\users", is(Kind::UsersFolder)},
        {"C:\\Users\\me", is(Kind::HomeOrAbove)},
        {"C:\\USERS\\ME", is(Kind::HomeOrAbove)},
        {"E:\\Profiles", is(Kind::HomeOrAbove)},         // a folder that holds the home where it really lies
        {"E:\\Profiles\\me", is(Kind::HomeOrAbove)},
        // Every profile, the shared and the template ones too.
        {"C:\\Users\\other", is(Kind::ProfileFolder)},
        {"C:\\Users\\Public", is(Kind::ProfileFolder)},
        {"D:\\Users\\Default", is(Kind::ProfileFolder)},
        {"C:\\Users\\other\\Stuff", std::nullopt},
        // The same wherever the profiles are made.
        {"H:\\OS\\Accounts", is(Kind::UsersFolder)},
        {"h:\\os\\accounts\\BOB", is(Kind::ProfileFolder)},
        {"H:\\OS\\Accounts\\Public", is(Kind::ProfileFolder)},
        {"H:\\OS\\Accounts\\bob\\Documents\\x", is(Kind::KnownUserFolder)},
        {"H:\\OS\\Accounts\\bob\\OneDrive - Contoso", is(Kind::KnownUserFolder)},
        {"H:\\OS\\Accounts\\bob\\Projects", std::nullopt},
        {"H:\\OS", holds(Kind::UsersFolder, "H:\\OS\\Accounts")},
        {"H:\\OS\\Accounts2", std::nullopt},
        {"H:\\OS\\Accounts2\\bob", std::nullopt},
        // The programs' data of any profile, wherever it lies.
        {"C:\\Users\\me\\AppData", is(Kind::ProgramDataFolder)},
        {"C:\\Users\\me\\AppData\\Local", is(Kind::ProgramDataFolder)},
        {"C:\\Users\\me\\AppData\\LocalLow", is(Kind::ProgramDataFolder)},
        {"C:\\Users\\other\\appdata\\roaming", is(Kind::ProgramDataFolder)},
        {"E:\\Profiles\\bob\\AppData\\Local", is(Kind::ProgramDataFolder)},
        {"F:\\Redirected\\Roaming", is(Kind::ProgramDataFolder)},
        {"C:\\Users\\me\\.config", is(Kind::ProgramDataFolder)},
        {"F:\\Redirected", holds(Kind::ProgramDataFolder, "F:\\Redirected\\Roaming")},
        {"F:\\Redirected\\Roaming\\Temp", std::nullopt},
        {"C:\\Users\\me\\AppData\\Local\\Temp", std::nullopt},
        {"C:\\Users\\me\\AppData\\Local\\Temp\\AppData2", std::nullopt},
        {"C:\\Windows", is(Kind::SystemFolder)},
        {"C:\\Windows\\System32", is(Kind::SystemFolder)},
        {"c:\\windows\\system32\\drivers", is(Kind::SystemFolder)},
        {"C:\\Windows\\Temp2", is(Kind::SystemFolder)},
        {"C:\\Windows\\Temp", std::nullopt},          // the system's own temporary folder
        {"C:\\Windows\\Temp\\sub", std::nullopt},
        {"D:\\Windows\\System32", std::nullopt},      // not the system's
        {"G:\\System", holds(Kind::SystemFolder, "G:\\System\\Windows")},
        {"C:\\Program Files", is(Kind::ProgramFolder)},
        {"D:\\Program Files\\App\\cache", is(Kind::ProgramFolder)},
        {"C:\\Program Files (x86)\\App", is(Kind::ProgramFolder)},
        {"E:\\ProgramData\\Temp", is(Kind::ProgramFolder)},
        {"C:\\Program Files Old", std::nullopt},
        {"C:\\Users\\me\\Desktop", is(Kind::KnownUserFolder)},
        {"C:\\Users\\me\\Documents\\Temp", is(Kind::KnownUserFolder)},
        {"C:\\Users\\me\\downloads", is(Kind::KnownUserFolder)},
        {"C:\\Users\\me\\Pictures", is(Kind::KnownUserFolder)},
        {"C:\\Users\\me\\Music\\x", is(Kind::KnownUserFolder)},
        {"C:\\Users\\me\\Videos", is(Kind::KnownUserFolder)},
        {"C:\\Users\\me\\OneDrive\\Temp", is(Kind::KnownUserFolder)},
        {"C:\\Users\\me\\OneDrive - Contoso\\Temp", is(Kind::KnownUserFolder)},
        {"E:\\Profiles\\me\\Documents", is(Kind::KnownUserFolder)},
        {"D:\\Users\\other\\Desktop\\t", is(Kind::KnownUserFolder)},
        {"D:\\Stuff\\Docs", is(Kind::KnownUserFolder)},
        {"D:\\Stuff\\docs\\Temp", is(Kind::KnownUserFolder)},
        {"D:\\Stuff", holds(Kind::KnownUserFolder, "D:\\Stuff\\Docs")},
        {"D:\\Stuff2", std::nullopt},
        {"C:\\Users\\me\\Desktop.old", std::nullopt},
        {"C:\\Temp", std::nullopt},
        {"D:\\Data\\Documents", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(precious.find(c.path), c.found) << c.path;

    // What lies directly inside, by name, when the place says nothing.
    struct Inside { const char* path; std::vector<std::string> subfolders; std::optional<Finding> found; };
    // Subfolder names are matched whole and without regard to case: "appdata" counts, "AppData2"
    // and "users-x" do not. The finding keeps the spelling passed in. Desktop comes first in the
    // first row, yet AppData is what gets reported.
    const Inside inside[] = {
        {"D:\\Old\\bob", {"Desktop", "appdata"}, holds(Kind::ProgramDataFolder, "D:\\Old\\bob\\appdata")},
        {"D:\\Disk", {"Windows", "Users"}, holds(Kind::UsersFolder, "D:\\Disk\\Users")},
        {"D:\\Temp", {"setup", "AppData2", "users-x"}, std::nullopt},
        {"C:\\Users\\other", {"AppData"}, is(Kind::ProfileFolder)},  // its place is said first
    };
    for (const Inside& c : inside)
        EXPECT_EQ(precious.find(c.path, c.subfolders), c.found) << c.path;
}

TEST(Locations, ATempSetToAPreciousFolderIsMeasuredButNeverCleaned)
{
    // Measured: the precious file (16 bytes), and the temporary file (1 byte)
    // where it lies inside.
    struct Case {
        // The members from known_personal on default to null, so a row names only as many as it
        // needs. `reason` is compared word for word with the printed text, including the inner
        // path where there is one.
        const char* temp;
        const char* reason;
        std::int64_t count;
        std::uint64_t bytes;
        const char* known_personal = nullptr;  // where the user moved a known folder
        const char* subfolder = nullptr;       // a folder made inside
        const char* profiles = nullptr;        // where the system makes profiles
        const char* home = nullptr;            // the home, when not C:\Users\me
    };
    // The count is 2 with 17 bytes only where TEMP contains the user's real temporary folder:
    // C:\Users, C:\Users\me and AppData\Local. For C:\Users\bob the scan finds just the 16 bytes
    // of the precious file.
    const Case cases[] = {
        {"C:\\Users\\me", "这是用户主文件夹或包含它的文件夹", 2, 17},
        {"C:\\Users", "这是存放所有用户文件夹的 Users 文件夹", 2, 17},
        {"C:\\Users\\bob", "这是一个用户的配置文件夹", 1, 16},
        {"C:\\Users\\Public", "这是一个用户的配置文件夹", 1, 16},
        {"C:\\Users\\me\\AppData\\Local", "这是程序保存用户数据的文件夹", 2, 17},  // the \Temp left off
        {"C:\\Users\\me\\AppData\\Roaming", "这是程序保存用户数据的文件夹", 1, 16},
        {"D:\\Stuff", "其中有用户的个人文件夹 D:\\Stuff\\Docs", 1, 16, "D:\\Stuff\\Docs", "D:\\Stuff\\Docs"},
        {"D:\\Stuff\\Docs", "这是用户的个人文件夹", 1, 16, "D:\\Stuff\\Docs"},
        {"D:\\Old\\bob", "其中有程序保存用户数据的文件夹 D:\\Old\\bob\\AppData", 1, 16, nullptr,
         "D:\\Old\\bob\\AppData"},
        // Profiles made elsewhere: as the system says, and beside the home.
        {"D:\\Accounts\\bob", "这是一个用户的配置文件夹", 1, 16, nullptr, nullptr, "D:\\Accounts"},
        {"D:\\Accounts", "这是存放所有用户文件夹的 Users 文件夹", 1, 16, nullptr, nullptr, "D:\\Accounts"},
        {"D:\\Data", "其中有存放所有用户文件夹的 Users 文件夹 D:\\Data\\Accounts", 1, 16, nullptr, nullptr,
         "D:\\Data\\Accounts"},
        {"D:\\Homes\\bob", "这是一个用户的配置文件夹", 1, 16, nullptr, nullptr, nullptr, "D:\\Homes\\me"},
        {"D:\\Homes\\bob\\Desktop", "这是用户的个人文件夹", 1, 16, nullptr, nullptr, nullptr, "D:\\Homes\\me"},
        {"C:\\Windows\\System32", "这是 Windows 系统文件夹", 1, 16},
        {"C:\\Windows", "这是 Windows 系统文件夹", 1, 16},
        {"C:\\Program Files\\App", "这是程序文件夹", 1, 16},
        {"D:\\ProgramData", "这是程序文件夹", 1, 16},
        {"C:\\Users\\me\\Documents", "这是用户的个人文件夹", 1, 16},
        {"C:\\Users\\me\\OneDrive\\Temp", "这是用户的个人文件夹", 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.temp);
        FixtureDrive d;
        d.add_drive('D');
        const std::string precious_file = std::string(c.temp) + "\\precious.dat";
        d.file(precious_file, 16);
        if (c.known_personal)
            d.fake.known.personal = {c.known_personal};
        // For D:\Old\bob the folder must exist on the disk, since no place names it and only its
        // name inside gives it away. The row for D:\Data makes no Accounts folder: there the place
        // told by the system is enough.
        if (c.subfolder)
            d.dir(c.subfolder);
        if (c.profiles)
            d.fake.known.profiles = {c.profiles};
        // A home at D:\Homes\me makes its neighbour D:\Homes\bob a profile too, although no list
        // of profile folders mentions D:\Homes.
        if (c.home) {
            d.dir(c.home);
            d.fake.set_home(std::string(c.home));
        }
        // TEMP and TMP both name it: it is left alone and said so once.
        d.fake.set_env("TEMP", std::string(c.temp));
        // The added "\." makes the two values differ as text, so they are recognised as one folder
        // only after normalising. Taken as two, the 16 bytes would be measured twice.
        d.fake.set_env("TMP", std::string(c.temp) + "\\.");
        // The clean finds Local\Temp beside the folder named here, whatever TEMP says. This stays
        // on C: even in the rows that move the home to D:.
        d.fake.set_env("APPDATA", std::string("C:\\Users\\me\\AppData\\Roaming"));
        d.file(std::string(kUserTemp) + "\\really.tmp", 1);
        d.set_read_only(precious_file);
        DiskCleaner cleaner(d.fake);
        cleaner.set_current_drive("D:\\");
        // Has to run before the clean, which removes really.tmp and with it the odd byte of the
        // 17.
        EXPECT_TRUE(measured(cleaner.scan_temp_files(), c.count, c.bytes));  // it may still be measured
        std::string out;
        const CleanResult result = printing([&] { return cleaner.clean_temp_files(); }, out);
        // The figures belong to another file than the scan's in most rows: for C:\Users\bob the
        // scan reports the 16 bytes of precious.dat, the clean the 1 byte of really.tmp. This also
        // shows that a refused TEMP does not stop the remaining locations from being cleaned.
        EXPECT_TRUE(cleaned(result, 1, 1));  // the real temporary folder beside APPDATA only
        EXPECT_TRUE(d.exists(precious_file));
        const std::string line = std::string("清理临时文件: 跳过 ") + c.temp + "（" + c.reason + "）\n";
        // The first check wants the exact line, with the folder as TEMP spells it. The second
        // counts the word for skipping anywhere in the output, so a further notice in other words
        // or for TMP's spelling would fail too.
        EXPECT_EQ(occurrences(out, line), 1u) << out;
        EXPECT_EQ(occurrences(out, "跳过"), 1u) << out;
    }
}

TEST(Locations, ATempWhoseRealPlaceIsTheHomeIsNeverCleaned)
{
    // TEMP names the folder the home really is, under its other name.
    FixtureDrive d;
    if (!link_users_to_another_drive(d))
        GTEST_SKIP() << "this system cannot make directory links here";
    d.file("D:\\Profiles\\me\\Documents\\report.docx", 16);
    // The home is still set as C:\Users\me, so comparing the two texts would find no relation.
    // Only resolving the home through the link shows that they are the same folder.
    d.fake.set_env("TEMP", std::string("D:\\Profiles\\me"));
    DiskCleaner cleaner(d.fake);
    cleaner.set_current_drive("D:\\");
    std::string out;
    EXPECT_TRUE(cleaned(printing([&] { return cleaner.clean_temp_files(); }, out), 0, 0));
    EXPECT_TRUE(d.exists("D:\\Profiles\\me\\Documents\\report.docx"));
    // Position 0 means that the notice opens the output, with nothing printed before it.
    EXPECT_EQ(out.find("清理临时文件: 跳过 D:\\Profiles\\me（这是用户主文件夹或包含它的文件夹）"), 0u) << out;
}

// --- the environment ----------------------------------------------------------------------

TEST(Locations, AVariableSetToNothingAddsNoLocationAndIsNotUnset)
{
    FixtureDrive d;
    d.add_drive('D');
    d.file("C:\\SysTemp\\s.tmp", 3);
    d.fake.set_system_temp("C:\\SysTemp");
    // One cleaner serves all the rows although the variables change between them, so the
    // environment has to be read at each scan and not kept from construction.
    DiskCleaner cleaner(d.fake);
    cleaner.set_current_drive("D:\\");
    struct Case { std::optional<std::string> temp, tmp; std::int64_t count; };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1},              // unset: the system's folder stands in
        {std::string(""), std::nullopt, 1},           // TMP unset still falls back
        {std::string(""), std::string(""), 0},        // both set to nothing: no location at all
    };
    for (const Case& c : cases) {
        d.fake.set_env("TEMP", c.temp);
        d.fake.set_env("TMP", c.tmp);
        // Holds in all three rows, so this call cannot tell an empty variable from an unset one.
        // The scan must still tell them apart, as the first row finds the system's folder and the
        // last finds nothing.
        EXPECT_FALSE(d.fake.environment_variable("TEMP").has_value());  // empty reads as unset
        // s.tmp is the only file in play, so the bytes follow from the count: 3 when the system's
        // folder stands in, 0 when there is no location.
        EXPECT_TRUE(measured(cleaner.scan_temp_files(), c.count, 3 * static_cast<std::uint64_t>(c.count)));
    }
}
