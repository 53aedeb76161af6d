/*
 * Runs the cleans on a fake Windows drive and looks at the disk afterwards, so what must stay is
 * asserted as firmly as what must go. A test plants files in a FixtureDrive, sets the environment
 * on a fake platform, builds a DiskCleaner over it and cleans, mostly by category key through
 * quiet_clean. Links, odd names, long paths and a folder swapped mid-clean are tried one at a
 * time. The last test then runs every category in table order over one full drive and compares the
 * whole tree with the tree from before.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "SwappingPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

// Nanoseconds, the unit set_mtime_ns takes, so an age is written as kNow - n * kDay. A test where
// age matters must also pin the cleaner's clock to this value, or the planted ages would drift
// with the real date.
constexpr std::int64_t kNow = 1721476800LL * kSecond;  // 2024-07-20 12:00:00 UTC
constexpr const char* kUserTemp = "C:\\Users\\me\\AppData\\Local\\Temp";

// Every entry below a native folder, as generic relative paths; links are
// listed, never entered.
std::set<std::string> tree_entries(const fs::path& root)
{
    // A sorted set lets two snapshots be compared entry by entry, whatever order the directory
    // iterator returns them in.
    std::set<std::string> out;
    // Without the follow_directory_symlink option the iterator stops at a linked folder. Following
    // links could list outside files twice, or loop when a link points to a parent.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        out.insert(it->path().lexically_relative(root).generic_u8string());
    return out;
}

// Brings a backslash path into the form tree_entries uses, so it can be looked up in a snapshot:
// "C\Temp\a.tmp" becomes "C/Temp/a.tmp". Without this an erase from the expected set would match
// nothing and pass unnoticed.
std::string generic(const std::string& windows_relative)
{
    std::string out = windows_relative;
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    return out;
}

// Keeps whatever a clean prints out of the test log and returns only its summary. GoogleTest
// allows one open stdout capture at a time, so this must not be called while a test is capturing
// by itself.
CleanSummary quiet_clean(DiskCleaner& cleaner, const std::string& key)
{
    ::testing::internal::CaptureStdout();
    const CleanSummary s = cleaner.clean_category(key);
    ::testing::internal::GetCapturedStdout();
    return s;
}

}  // namespace

// --- links ---------------------------------------------------------------------------

TEST(CleanSafety, ALinkInsideACleanedLocationNeverLeadsOutside)
{
    // The bait has a name that the same category would take if it lay in the location itself. The
    // link boundary is then the one thing that keeps it, not the name filter.
    struct Case { const char* key; const char* location; const char* inside; const char* bait; };
    // A key appears twice where its category covers several folders, as software_cache and
    // memory_dumps do, because each folder is walked from its own starting point.
    const Case cases[] = {
        {"temp", kUserTemp, "x.tmp", "victim.tmp"},
        {"prefetch", "C:\\Windows\\Prefetch", "A.pf", "victim.pf"},
        {"downloads", "C:\\Users\\me\\Downloads", "old.zip", "victim.zip"},
        {"thumbnails", "C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\Explorer", "thumbcache_1.db",
         "thumbcache_victim.db"},
        {"windows_logs", "C:\\Windows\\Logs", "a.log", "victim.log"},
        {"browser_cache", "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache", "data_0",
         "victim"},
        {"system_cache", "C:\\Windows\\SoftwareDistribution\\Download", "a.cab", "victim.cab"},
        {"old_updates", "C:\\Windows\\WinSxS\\Backup", "b.manifest", "victim.manifest"},
        {"software_cache", "C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\INetCache", "x.htm", "victim.htm"},
        {"software_cache", "C:\\Users\\me\\AppData\\Local\\CrashDumps", "a.dmp", "victim.dmp"},
        {"memory_dumps", "C:\\Windows\\Minidump", "m.dmp", "victim.dmp"},
        {"memory_dumps", "C:\\Users\\me\\AppData\\Local\\CrashDumps", "a.dmp", "victim.dmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.location);
        // A new drive for each case, so that files and links left by one category cannot change
        // the count of the next.
        FixtureDrive d;
        d.fake.set_env("TEMP", std::string(kUserTemp));
        const std::string inside = std::string(c.location) + "\\" + c.inside;
        d.file(inside, 10);
        // A hundred days is well past the 30-day cut-off of the downloads category. The baits get
        // the same age, so being too young cannot be what saves them.
        d.set_mtime_ns(inside, kNow - 100 * kDay);
        d.file(std::string("C:\\outside\\") + c.bait, 10);
        d.set_mtime_ns(std::string("C:\\outside\\") + c.bait, kNow - 100 * kDay);
        // A second bait one level down catches a walk that skips files directly behind the link
        // but still goes into the folders there.
        d.file(std::string("C:\\outside\\deeper\\") + c.bait, 10);
        d.set_mtime_ns(std::string("C:\\outside\\deeper\\") + c.bait, kNow - 100 * kDay);
        // The target is given relative to the fixture's tree, where drive C: is a plain folder
        // named C, hence no colon. A skip here ends the whole test, not just this case.
        if (!d.dir_link(std::string(c.location) + "\\link", "C\\outside"))
            GTEST_SKIP() << "this system cannot make directory links here";

        DiskCleaner cleaner(d.fake);
        cleaner.set_clock(pinned_clock(kNow));
        const ScanResult before = cleaner.get_category_info(c.key);
        // Must stop the test on failure, since the next check reads the value inside the result.
        ASSERT_TRUE(before.ok());
        EXPECT_EQ(before->count, 1);  // the link adds nothing to the measurement
        EXPECT_EQ(quiet_clean(cleaner, c.key).cleaned_count, 1);
        EXPECT_FALSE(d.exists(inside));
        // The baits are checked by their real path, not through the link, so the answer does not
        // depend on whether the link itself is still there.
        EXPECT_TRUE(d.exists(std::string("C:\\outside\\") + c.bait));
        EXPECT_TRUE(d.exists(std::string("C:\\outside\\deeper\\") + c.bait));
    }
}

TEST(CleanSafety, TheEmptyFolderCleanNeverEntersNorRemovesThroughALink)
{
    FixtureDrive d;
    const std::string home = FixtureDrive::kHome;
    // Both outside folders are empty and would be proper targets if the search went through a
    // link. "gone" is the one real empty folder below the home folder.
    d.dir("C:\\outside\\empty1");
    d.dir("C:\\outside\\deep\\empty2");
    d.dir(home + "\\Projects\\gone");
    d.dir(home + "\\OnlyLink");
    // Three positions for a link: beside an empty folder, as the sole content of a folder, and
    // directly in the home folder. The last two lead to a folder whose only child is empty, so a
    // search that followed them would find something to take.
    if (!d.dir_link(home + "\\Projects\\junction", "C\\outside") ||
        !d.dir_link(home + "\\OnlyLink\\link", "C\\outside\\deep") ||
        !d.dir_link(home + "\\LinkedFolder", "C\\outside\\deep"))
        GTEST_SKIP() << "this system cannot make directory links here";

    DiskCleaner cleaner(d.fake);
    // The list is made first and handed over, so the clean works on folders found before anything
    // was removed.
    cleaner.set_empty_folders_found(cleaner.find_empty_folders());
    // One folder and no bytes. Projects loses "gone" but still holds the junction, so it is not
    // empty afterwards and must not be taken as a second one.
    EXPECT_TRUE(cleaned(quiet_clean(cleaner, "empty_folders"), 1, 0));
    EXPECT_FALSE(d.exists(home + "\\Projects\\gone"));
    // A folder that holds a link is not empty; the links and what they lead to stay.
    for (const std::string& kept :
         {home + "\\Projects", home + "\\Projects\\junction", home + "\\OnlyLink", home + "\\OnlyLink\\link",
          home + "\\LinkedFolder", std::string("C:\\outside\\empty1"), std::string("C:\\outside\\deep\\empty2")})
        EXPECT_TRUE(d.exists(kept)) << kept;
}

#ifndef _WIN32
// This test and the two after it are built on other systems than Windows, where a file link can be
// made without special rights and a file name may hold nearly any byte.
TEST(CleanSafety, AFileLinkIsNeitherCountedNorFollowed)
{
    FixtureDrive d;
    d.fake.set_env("TEMP", std::string(kUserTemp));
    // The target is 1000 bytes and the real file 1, so a link taken for its target would show as 2
    // files and 1001 bytes instead of 1 and 1.
    d.file("C:\\outside\\precious.tmp", 1000);
    d.file("C:\\Users\\me\\AppData\\Local\\Temp\\sub\\x.tmp", 1);
    fs::create_symlink(d.native("C:\\outside\\precious.tmp"), d.native("C:\\Users\\me\\AppData\\Local\\Temp\\sub\\l.tmp"));
    // This cache folder holds nothing but a link. It measures as empty, yet the clean still has to
    // remove the folder.
    d.dir("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache");
    fs::create_symlink(d.native("C:\\outside\\precious.tmp"),
                       d.native("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\l"));
    DiskCleaner cleaner(d.fake);
    EXPECT_TRUE(measured(cleaner.scan_temp_files(), 1, 1));
    EXPECT_TRUE(cleaned(quiet_clean(cleaner, "temp"), 1, 1));
    EXPECT_TRUE(measured(cleaner.scan_browser_cache(), 0, 0));
    EXPECT_TRUE(cleaned(cleaner.clean_browser_cache(), 0, 0));
    // The whole Cache folder goes, and the link with it, though neither is counted. What the link
    // pointed to must outlive that removal.
    EXPECT_FALSE(d.exists("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache"));
    // Asserted first because file_size throws when the file is gone. The size check then shows
    // that the target was not emptied either.
    ASSERT_TRUE(d.exists("C:\\outside\\precious.tmp"));
    EXPECT_EQ(fs::file_size(d.native("C:\\outside\\precious.tmp")), 1000u);
}

// Covers the gap between finding a file and removing it: a path that was a real folder when it was
// checked may be a link by the time it is used.
TEST(CleanSafety, AFolderSwappedForALinkMidCleanCannotRedirectARemoval)
{
    struct Case { const char* key; const char* location; };
    // In these categories the clean goes down into subfolders, which the test needs, since the
    // folder that gets swapped is "sub" below the location.
    const Case cases[] = {
        {"temp", kUserTemp},
        {"system_cache", "C:\\Windows\\SoftwareDistribution\\Download"},
        {"old_updates", "C:\\Windows\\WinSxS\\Backup"},
        {"browser_cache", "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache"},
        {"windows_logs", "C:\\Windows\\Logs"},
        {"software_cache", "C:\\Users\\me\\AppData\\Local\\Temp"},
        {"memory_dumps", "C:\\Windows\\Minidump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FixtureDrive d;
        const std::string folder = std::string(c.location) + "\\sub";
        // Both files carry the same name, so a removal redirected to C:\outside would find a file
        // to delete there. The .log ending also gets it through the filter of windows_logs.
        d.file(folder + "\\same.log", 10);
        d.file("C:\\outside\\same.log", 10);
        SwappingPlatform platform(d, folder, "C:\\moved-away");
        // The cleaner runs on this platform and not on d.fake, so the drive, the home folder and
        // TEMP have to be set here again.
        platform.map_drive('C', d.tree.windows_path("C"));
        platform.set_home(std::string(FixtureDrive::kHome));
        platform.set_env("TEMP", std::string(kUserTemp));
        DiskCleaner cleaner(platform);
        // The summary is ignored on purpose: what matters is which files are left, not how the
        // clean counts a file that moved away under it.
        quiet_clean(cleaner, c.key);
        // If the swap never took place, finding the outside file still there would prove nothing.
        EXPECT_TRUE(platform.swapped);
        EXPECT_TRUE(d.exists("C:\\outside\\same.log"));
        EXPECT_TRUE(d.exists("C:\\moved-away\\same.log"));  // the real folder went out of reach
    }
}

TEST(CleanSafety, NamesWithoutAWindowsFormArePassedOverOthersAreTakenAsBytes)
{
    FixtureDrive d;
    d.fake.set_env("TEMP", std::string(kUserTemp));
    // The byte 0xFF cannot occur in UTF-8, so this name has no valid text form and can only be
    // handled as raw bytes.
    const std::string not_utf8 = std::string("caf") + char(0xE9) + char(0xFF) + ".tmp";
    // The folder has to exist first, because an ofstream creates a file but not its parent
    // folders.
    d.dir(kUserTemp);
    std::ofstream(d.native(kUserTemp) / not_utf8) << "12345";
    // A failed ofstream stays silent, and some file systems refuse such names. Without this check
    // a file that was never made would look like one that was removed.
    ASSERT_TRUE(fs::exists(d.native(kUserTemp) / not_utf8));
    d.dir("C:\\Users\\me\\AppData\\Local\\Temp\\holder");
    // Outside Windows a backslash is an ordinary character in a name. As a Windows path it would
    // read as a file slash.tmp in a folder "back", so the name cannot be expressed and the file is
    // passed over.
    std::ofstream(d.native("C:\\Users\\me\\AppData\\Local\\Temp\\holder") / "back\\slash.tmp") << "123";
    ASSERT_TRUE(fs::exists(d.native("C:\\Users\\me\\AppData\\Local\\Temp\\holder") / "back\\slash.tmp"));
    DiskCleaner cleaner(d.fake);
    // Only the 5-byte file counts. If the 3-byte one were measured too, the result would be 2
    // files and 8 bytes.
    EXPECT_TRUE(measured(cleaner.scan_temp_files(), 1, 5));
    EXPECT_TRUE(cleaned(quiet_clean(cleaner, "temp"), 1, 5));
    EXPECT_FALSE(fs::exists(d.native(kUserTemp) / not_utf8));
    EXPECT_TRUE(fs::exists(d.native("C:\\Users\\me\\AppData\\Local\\Temp\\holder") / "back\\slash.tmp"));
}
#endif

// --- names and long paths --------------------------------------------------------------

TEST(CleanSafety, UnusualNamesAndLongPathsAreMeasuredAndRemoved)
{
    FixtureDrive d;
    d.fake.set_env("TEMP", std::string(kUserTemp));
    const std::string t = kUserTemp;
    // Each level adds 46 characters, a separator and 45 letters. Six levels on top of the 30 of
    // the Temp path make 306, so the folder alone is past 260 before the file name is added.
    std::string long_dir = t;
    for (int i = 0; i < 6; ++i)
        long_dir += "\\" + std::string(45, static_cast<char>('a' + i));
    const std::vector<std::string> files = {
        t + "\\临时文件.tmp",
        t + "\\🧹 cache 🗑️.tmp",
        t + "\\  leading and trailing spaces  .tmp",
        t + "\\.hidden",
        t + "\\..double-dot",
        t + "\\子目录 📁\\.深 层\\文件 名.dat",
        long_dir + "\\the file at the end of a path longer than 260 characters.bin",
    };
    ASSERT_GT(files.back().size(), 260u);
    // Sizes triple from 1 to 729 and add up to 1093. No other selection of the seven files gives
    // that sum, so a skipped or doubled file shows in the total.
    std::uint64_t size = 1, total = 0;
    for (const std::string& f : files) {
        d.file(f, size);
        total += size;
        size *= 3;
    }
    // One byte over 100 MiB, which is enough for the large-file scan. It lies outside the Temp
    // folders and leaves their total alone.
    d.file("C:\\Users\\big 大文件 🎬.mkv", 104857601);

    DiskCleaner cleaner(d.fake);
    EXPECT_TRUE(measured(cleaner.scan_temp_files(), static_cast<std::int64_t>(files.size()), total));
    const ScanSummary large = cleaner.scan_large_files("C:\\");
    ASSERT_EQ(large.files.size(), 1u);
    EXPECT_EQ(large.files[0].name, "big 大文件 🎬.mkv");

    EXPECT_TRUE(cleaned(quiet_clean(cleaner, "temp"), static_cast<std::int64_t>(files.size()), total));
    for (const std::string& f : files)
        EXPECT_FALSE(d.exists(f)) << f;
    // Folders emptied by the clean go too. The first of the six nested levels can only be gone if
    // all those below it are, while the Temp folder itself has to stay.
    EXPECT_FALSE(d.exists(t + "\\子目录 📁"));
    EXPECT_FALSE(d.exists(t + "\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
    EXPECT_TRUE(d.exists(kUserTemp));
}

// --- one drive, every category --------------------------------------------------------

TEST(CleanSafety, EveryCleanTakesExactlyItsFilesFromAFullDrive)
{
    FixtureDrive d;
    // The second drive holds decoys only: every clean here is for the system drive.
    d.add_drive('D');
    d.fake.set_env("TEMP", std::string(kUserTemp));
    d.fake.set_env("TMP", std::string(kUserTemp));
    d.fake.set_env("APPDATA", std::string("C:\\Users\\me\\AppData\\Roaming"));
    // These items exist in the fake's list and not as files on the drive, so the tree comparison
    // cannot see them. The count and the emptied list are checked at the end instead.
    d.fake.recycle_bin_items = std::vector<RecycleBinItem>{{"C:\\$Recycle.Bin\\$R1", std::uint64_t{5}},
                                                           {"C:\\$Recycle.Bin\\$R2", std::uint64_t{7}}};
    const std::string local = "C:\\Users\\me\\AppData\\Local";

    struct Planted { std::string path; std::int64_t age_days; };
    // Files that the cleans must take, by the key that takes them.
    const std::vector<std::pair<std::string, std::vector<std::string>>> taken = {
        {"temp", {"C:\\Windows\\Temp\\a.tmp", "C:\\Windows\\Temp\\sub\\b.tmp", local + "\\Temp\\x.tmp",
                  local + "\\Temp\\nested\\deeper\\y.tmp", "C:\\Windows\\Temp\\WindowsUpdate\\u.log"}},
        {"prefetch", {"C:\\Windows\\Prefetch\\APP.EXE-12345678.pf"}},
        {"downloads", {"C:\\Users\\me\\Downloads\\old.zip"}},
        {"thumbnails", {local + "\\Microsoft\\Windows\\Explorer\\thumbcache_256.db",
                        local + "\\Microsoft\\Windows\\Explorer\\iconcache_32.db",
                        local + "\\Microsoft\\Windows\\Explorer\\THUMBCACHE_idx.tmp"}},
        {"windows_logs", {"C:\\Windows\\System32\\winevt\\Logs\\System.evtx", "C:\\Windows\\Logs\\CBS\\CBS.log"}},
        {"browser_cache", {local + "\\Google\\Chrome\\User Data\\Default\\Cache\\data_0",
                           local + "\\Microsoft\\Edge\\User Data\\Default\\Cache\\Cache_Data\\f_1",
                           local + "\\Mozilla\\Firefox\\Profiles\\p.default\\cache2\\entries\\e"}},
        {"system_cache", {"C:\\Windows\\SoftwareDistribution\\Download\\kb\\a.cab",
                          local + "\\Microsoft\\Windows\\INetCache\\IE\\x.htm"}},
        {"old_updates", {"C:\\Windows\\WinSxS\\Backup\\b.manifest"}},
        {"software_cache", {local + "\\CrashDumps\\app.exe.1.dmp"}},
        {"memory_dumps", {"C:\\Windows\\MEMORY.DMP", "C:\\Windows\\Minidump\\m.dmp"}},
    };
    // Files that no clean may take.
    const std::vector<std::string> decoys = {
        "C:\\Windows\\Prefetch\\Layout.ini", "C:\\Windows\\Prefetch\\UPPER.PF",
        "C:\\Windows\\Prefetch\\ReadyBoot\\Trace.pf",
        "C:\\Users\\me\\Downloads\\young.zip", "C:\\Users\\me\\Downloads\\folder\\old-in-folder.zip",
        local + "\\Microsoft\\Windows\\Explorer\\Thumbs.DB", local + "\\Microsoft\\Windows\\Explorer\\Startup.etl",
        "C:\\Windows\\System32\\winevt\\Logs\\Setup.EVTX", "C:\\Windows\\Logs\\x.log.old",
        "C:\\Windows\\System32\\config\\SYSTEM.log",
        local + "\\Mozilla\\Firefox\\Profiles\\p.default\\places.sqlite",
        "C:\\Users\\me\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\p.default\\cache2\\r",
        local + "\\Google\\Chrome\\User Data\\Default\\History",
        "C:\\Windows\\Installer\\$PatchCache$\\Managed\\x.msp", "C:\\Windows\\Installer\\product.msi",
        "C:\\Windows\\LiveKernelReports\\k.dmp", "C:\\Windows\\Minidump.old\\m.dmp",
        "C:\\Windows\\SoftwareDistribution\\DataStore\\DataStore.edb", "C:\\Windows\\WinSxS\\amd64_x\\z.dll",
        "C:\\Users\\other\\AppData\\Local\\Temp\\o.tmp", "C:\\Users\\Default\\AppData\\Local\\Temp\\d.tmp",
        "C:\\Users\\me\\Documents\\report.docx", "C:\\Users\\me\\Documents\\report copy.docx",
        "C:\\Users\\me\\AppData\\Roaming\\settings.ini", "C:\\Program Files\\App\\app.exe",
        "C:\\Windows\\System32\\kernel32.dll", "C:\\Temp\\not-for-the-system-drive.tmp", "D:\\Temp\\d.tmp",
        "D:\\Users\\x\\AppData\\Local\\Temp\\t.tmp",
    };
    // Large files are reported for the user to judge, so their clean takes none and all three must
    // still be there at the end.
    const std::vector<std::string> large = {"C:\\Users\\me\\Videos\\movie.mkv", "C:\\Downloads\\disk.img",
                                            "C:\\Documents\\backup.ISO"};

    for (const auto& group : taken) {
        for (const std::string& f : group.second) {
            d.file(f, 3);
            d.set_mtime_ns(f, kNow - 45 * kDay);  // old enough for the downloads rule
        }
    }
    // Decoys are near misses by letter case, depth, folder or drive. Some are counted by a scan
    // and still left by the clean, such as the Temp folders of the profiles "other" and "Default"
    // and the patch cache, so measuring and removing do not cover the same places.
    for (const std::string& f : decoys) {
        d.file(f, 3);
        d.set_mtime_ns(f, kNow - 45 * kDay);
    }
    // Has to follow the loop above, which gives every decoy 45 days. At 29 days this one is kept
    // for its age alone.
    d.set_mtime_ns("C:\\Users\\me\\Downloads\\young.zip", kNow - 29 * kDay);
    for (const std::string& f : large) {
        d.file(f, 200ULL * 1048576);
        d.set_mtime_ns(f, kNow - 45 * kDay);
    }
    d.dir("C:\\Users\\me\\Documents\\empty folder");

    const fs::path root = d.tree.native();
    // Taken after all planting and before the first clean. The expected tree is this snapshot
    // minus what is named below, so a file nobody thought of counts as one to keep.
    const std::set<std::string> before = tree_entries(root);
    std::set<std::string> expected = before;
    for (const auto& group : taken) {
        for (const std::string& f : group.second)
            expected.erase(generic(d.relative(f)));
    }
    // Folders that go with them: emptied temporary folders and the whole
    // Chrome, Edge and Firefox caches.
    for (const std::string& gone :
         {std::string("C:\\Windows\\Temp\\sub"), std::string("C:\\Windows\\Temp\\WindowsUpdate"),
          local + "\\Temp\\nested", local + "\\Temp\\nested\\deeper", local + "\\Google\\Chrome\\User Data\\Default\\Cache",
          local + "\\Microsoft\\Edge\\User Data\\Default\\Cache",
          local + "\\Microsoft\\Edge\\User Data\\Default\\Cache\\Cache_Data",
          local + "\\Mozilla\\Firefox\\Profiles\\p.default\\cache2",
          local + "\\Mozilla\\Firefox\\Profiles\\p.default\\cache2\\entries",
          // the one empty folder of the user's area, and the cache folder
          // that the system-cache clean emptied and the software-cache clean then took
          std::string("C:\\Users\\me\\Documents\\empty folder"), local + "\\Microsoft\\Windows\\INetCache\\IE"})
        expected.erase(generic(d.relative(gone)));

    DiskCleaner cleaner(d.fake);
    cleaner.set_clock(pinned_clock(kNow));
    // The empty folders as they are before the first clean, as a clean of
    // the command line takes them.
    cleaner.set_empty_folders_found(cleaner.find_empty_folders());
    std::map<std::string, std::int64_t> counts;
    for (const Category& c : category_table())
        counts[c.key] = quiet_clean(cleaner, c.key).cleaned_count;

    const std::set<std::string> after = tree_entries(root);
    std::vector<std::string> wrongly_removed, wrongly_kept;
    // Two one-sided differences instead of one comparison of the sets, so that a failure prints
    // just the offending paths.
    for (const std::string& e : expected) {
        if (!after.count(e))
            wrongly_removed.push_back(e);
    }
    for (const std::string& e : after) {
        if (!expected.count(e))
            wrongly_kept.push_back(e);
    }
    EXPECT_EQ(wrongly_removed, std::vector<std::string>{});
    EXPECT_EQ(wrongly_kept, std::vector<std::string>{});

    // Comparing whole maps also fails when a category is added to the table or dropped from it.
    // large_files and duplicate_files stay at 0 although three big files and a pair of reports are
    // on the drive.
    const std::map<std::string, std::int64_t> expected_counts = {
        {"temp", 5},         {"prefetch", 1},      {"recycle_bin", 2},     {"downloads", 1},
        {"thumbnails", 3},   {"windows_logs", 2},  {"browser_cache", 3},   {"system_cache", 2},
        {"old_updates", 1},  {"large_files", 0},   {"duplicate_files", 0}, {"empty_folders", 1},
        {"software_cache", 1}, {"memory_dumps", 2},
    };
    EXPECT_EQ(counts, expected_counts);
    EXPECT_TRUE(d.fake.recycle_bin_items->empty());
}
