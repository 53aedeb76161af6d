/*
 * Checks what each scan measures, as a number of files and a sum of bytes, on a fake Windows
 * drive. A test plants files whose sizes give away a wrong pick, runs the scan on the cleaner of
 * the ScanTest fixture and compares the result. Switches on d.fake make folders unlistable or
 * sizes unreadable, which separates scans that fail from scans that skip. The cleaner is kept for
 * the whole test, so a test can change the drive or the fake and scan again.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "ScopedTimeZone.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// The same text serves to plant files, to mark the folder as unlistable and to compare with the
// path in an error, so the spelling has to agree in all three.
constexpr const char* kPrefetch = "C:\\Windows\\Prefetch";
constexpr const char* kDownloads = "C:\\Users\\me\\Downloads";
constexpr const char* kExplorer = "C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\Explorer";
constexpr const char* kUserTemp = "C:\\Users\\me\\AppData\\Local\\Temp";

// 2024-07-20 12:00:00 UTC: no time zone changes its clock in the 30 days before.
constexpr std::int64_t kNow = 1721476800LL * kSecond;

// GoogleTest builds a new fixture object for each test, so drive, fake settings and cleaner never
// carry over from one test to the next.
class ScanTest : public ::testing::Test {
protected:
    // Builds the cleaner on first use and returns the same one afterwards. Later changes to d.fake
    // still reach it, and the tests rely on that when they add an unlistable folder between two
    // scans.
    DiskCleaner& cleaner()
    {
        if (!cleaner_) {
            cleaner_ = std::make_unique<DiskCleaner>(d.fake);
            cleaner_->set_clock(pinned_clock(kNow));
        }
        return *cleaner_;
    }

    // Declared before cleaner_ and therefore destroyed after it, so the platform outlives the
    // cleaner built on it.
    FixtureDrive d;

private:
    std::unique_ptr<DiskCleaner> cleaner_;
};

}  // namespace

// --- prefetch -------------------------------------------------------------------

TEST_F(ScanTest, PrefetchCountsDirectPfFilesOnly)
{
    // The two files that count give 1000 + 24 = 1024 bytes. Each of the five others has 7, so any
    // one of them slipping in spoils the sum.
    d.file("C:\\Windows\\Prefetch\\APP.EXE-1.pf", 1000);
    d.file("C:\\Windows\\Prefetch\\B.pf", 24);
    d.file("C:\\Windows\\Prefetch\\UPPER.PF", 7);         // ending is case-sensitive
    d.file("C:\\Windows\\Prefetch\\x.pf.bak", 7);
    d.file("C:\\Windows\\Prefetch\\Layout.ini", 7);
    d.file("C:\\Windows\\Prefetch\\sub\\deep.pf", 7);     // not a direct entry
    d.file("C:\\Windows\\Prefetch\\unreadable.pf", 7);
    // The file can still be listed but its size cannot be read. It is left out of the count as
    // well as of the bytes, and the scan itself succeeds.
    d.fake.size_unreadable.insert("C:\\Windows\\Prefetch\\unreadable.pf");
    EXPECT_TRUE(measured(cleaner().scan_prefetch(), 2, 1024));
    EXPECT_TRUE(d.exists("C:\\Windows\\Prefetch\\B.pf"));  // a scan only reads
}

TEST_F(ScanTest, PrefetchMissingIsZeroButUnlistableFailsTheScan)
{
    // Nothing is planted yet, so the folder does not exist: that is an empty result, not an error.
    // Once the folder is there but refuses to be listed, zero would be misleading and the scan has
    // to fail.
    EXPECT_TRUE(measured(cleaner().scan_prefetch(), 0, 0));
    d.file("C:\\Windows\\Prefetch\\A.pf", 10);
    d.fake.unlistable.insert(kPrefetch);
    const ScanResult result = cleaner().scan_prefetch();
    // Has to end the test here, because the next two checks read the error, which exists only in a
    // failed result.
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().permission_denied);
    EXPECT_EQ(result.error().path, kPrefetch);
}

TEST_F(ScanTest, ALocationThatIsALinkCountsAsMissing)
{
    // If the link were followed, this file would show up as 1 file and 10 bytes.
    d.file("C:\\elsewhere\\A.pf", 10);
    if (!d.dir_link(kPrefetch, "C\\elsewhere"))
        GTEST_SKIP() << "this system cannot make directory links here";
    d.fake.unlistable.insert(kPrefetch);  // would fail the scan if it were taken as a folder
    EXPECT_TRUE(measured(cleaner().scan_prefetch(), 0, 0));
}

// --- downloads ------------------------------------------------------------------

TEST_F(ScanTest, DownloadsCountsDirectFilesStrictlyOlderThanThirtyDays)
{
    struct Case { const char* name; std::int64_t mtime_ns; std::uint64_t size; bool counted; };
    // The limit itself is not old enough: a file must be older than this moment, so the one
    // exactly at the cut-off stays out.
    const std::int64_t cutoff = kNow - 30 * kDay;
    // Sizes are powers of ten, so each digit of the total stands for one file. The three that
    // count give 10 + 100 + 10000 = 10110. The file one microsecond older shows that times are not
    // rounded to whole seconds before they are compared.
    const Case cases[] = {
        {"exactly-at-cutoff.zip", cutoff, 1, false},
        {"one-second-older.zip", cutoff - kSecond, 10, true},
        {"one-microsecond-older.zip", cutoff - 1000, 100, true},
        {"one-second-younger.zip", cutoff + kSecond, 1000, false},
        {"a-year-old.iso", kNow - 365 * kDay, 10000, true},
        {"today.exe", kNow - 60 * kSecond, 100000, false},
        {"from-the-future.txt", kNow + kDay, 1000000, false},
    };
    // The expectation is summed from the flags in the table, so a new case needs no other change
    // as long as its size stays distinct.
    std::int64_t count = 0;
    std::uint64_t bytes = 0;
    for (const Case& c : cases) {
        const std::string path = std::string(kDownloads) + "\\" + c.name;
        d.file(path, c.size);
        d.set_mtime_ns(path, c.mtime_ns);
        if (c.counted) {
            ++count;
            bytes += c.size;
        }
    }
    // Old, but in a subfolder, or its time cannot be read.
    d.file("C:\\Users\\me\\Downloads\\folder\\old.zip", 7);
    // Ninety days is old enough, so only the subfolder keeps this file out. The next one is just
    // as old and is held back by its unreadable details alone.
    d.set_mtime_ns("C:\\Users\\me\\Downloads\\folder\\old.zip", kNow - 90 * kDay);
    d.file("C:\\Users\\me\\Downloads\\unreadable.zip", 7);
    d.set_mtime_ns("C:\\Users\\me\\Downloads\\unreadable.zip", kNow - 90 * kDay);
    d.fake.size_unreadable.insert("C:\\Users\\me\\Downloads\\unreadable.zip");

    EXPECT_TRUE(measured(cleaner().scan_downloads(), count, bytes));
}

TEST_F(ScanTest, DownloadsUnlistableFailsWithoutHomeIsZero)
{
    d.file("C:\\Users\\me\\Downloads\\old.zip", 5);
    d.set_mtime_ns("C:\\Users\\me\\Downloads\\old.zip", kNow - 90 * kDay);
    d.fake.unlistable.insert(kDownloads);
    EXPECT_FALSE(cleaner().scan_downloads().ok());
    // The folder is opened again to show that the file does count, as 1 and 5. The zero that
    // follows can then only come from the lost home folder, which is no error.
    d.fake.unlistable.clear();
    EXPECT_TRUE(measured(cleaner().scan_downloads(), 1, 5));
    d.fake.set_home(std::nullopt);
    EXPECT_TRUE(measured(cleaner().scan_downloads(), 0, 0));
}

#ifndef _WIN32
// Not built on Windows, whose C runtime does not understand the rule part of such a time zone
// string.
TEST_F(ScanTest, DownloadsCutOffIsReadOnTheLocalClockAcrossDaylightSaving)
{
    // Central Europe: the clocks go forward on 2024-03-31. "Now" is
    // 2024-04-15 12:00 local (10:00 UTC), so the cut-off is 2024-03-16 12:00
    // local (11:00 UTC) - 29 days 23 hours before, not 30 days.
    ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
    // Both instants are in UTC seconds, scaled to nanoseconds. They are 2588400 seconds apart, an
    // hour short of 30 times 86400.
    const std::int64_t now = 1713175200LL * kSecond;
    const std::int64_t cutoff_utc = 1710586800LL * kSecond;
    // Replaces the clock that cleaner() pinned to kNow when it built the cleaner.
    cleaner().set_clock(pinned_clock(now));
    d.file("C:\\Users\\me\\Downloads\\at-local-cutoff", 1);
    d.set_mtime_ns("C:\\Users\\me\\Downloads\\at-local-cutoff", cutoff_utc);
    // This file is 29 days, 23 hours and 30 minutes old. Subtracting a flat 30 times 24 hours
    // would leave it out and give 0 files. On the local clock it lies before the limit, so the
    // result is 1 file and 10 bytes.
    d.file("C:\\Users\\me\\Downloads\\half-hour-before", 10);
    d.set_mtime_ns("C:\\Users\\me\\Downloads\\half-hour-before", cutoff_utc - 1800 * kSecond);
    // Less than 30 real days old, but before the cut-off on the wall clock.
    ASSERT_LT(now - (cutoff_utc - 1800 * kSecond), 30 * kDay);
    EXPECT_TRUE(measured(cleaner().scan_downloads(), 1, 10));
}
#endif

// --- walked categories ------------------------------------------------------------

TEST_F(ScanTest, ThumbnailFilterIsCaseSensitiveForDbAndNotForThumbcache)
{
    // A name passes if it ends in exactly ".db", or if it has "thumbcache" in any letter case,
    // whatever its ending. thumb.db.old has neither, as its ".db" is not at the end.
    struct Case { const char* name; bool counted; };
    const Case cases[] = {
        {"thumbcache_32.db", true},  {"THUMBCACHE_32.tmp", true}, {"ThumbCache.bin", true},
        {"iconcache_16.db", true},   {"Thumbs.db", true},         {"Thumbs.DB", false},
        {"notes.txt", false},        {"thumb.db.old", false},     {"deep\\nested\\x.db", true},
        {"deep\\thumbcacheidx", true},
    };
    // With sizes doubling from 1 to 512, the seven names that count add up to 799. Taking
    // Thumbs.DB as well would add 32 and give 831, which names the culprit.
    std::int64_t count = 0;
    std::uint64_t bytes = 0;
    std::uint64_t size = 1;
    int folder = 0;
    for (const Case& c : cases) {
        // Each name in a folder of its own: where names ignore case (Windows)
        // "Thumbs.db" and "Thumbs.DB" would be one file.
        d.file(std::string(kExplorer) + "\\case" + std::to_string(folder++) + "\\" + c.name, size);
        if (c.counted) {
            ++count;
            bytes += size;
        }
        size *= 2;  // every file has its own bit: a wrong pick shows in the total
    }
    EXPECT_TRUE(measured(cleaner().scan_thumbnails(), count, bytes));
}

TEST_F(ScanTest, WindowsLogsWalkBothFoldersForEvtxAndLog)
{
    // The three matches give 100 + 20 + 3 = 123. The four near misses have 1 byte each, so a
    // looser filter would show as 124 or more.
    d.file("C:\\Windows\\System32\\winevt\\Logs\\System.evtx", 100);
    d.file("C:\\Windows\\System32\\winevt\\Logs\\Old.EVTX", 1);
    d.file("C:\\Windows\\Logs\\CBS\\CBS.log", 20);
    d.file("C:\\Windows\\Logs\\setup.LOG", 1);
    d.file("C:\\Windows\\Logs\\a.log.1", 1);
    d.file("C:\\Windows\\Logs\\a.etl", 1);
    d.file("C:\\Windows\\Logs\\deep\\er\\x.log", 3);
    EXPECT_TRUE(measured(cleaner().scan_windows_logs(), 3, 123));
}

TEST_F(ScanTest, EveryFileCategoriesCoverTheirLocationsAndSharedOnesCountInEach)
{
    // The drive fills up as the test goes on, with each scan run after its own files are planted.
    // Sizes double across all categories and files outside the covered folders have 1000 bytes, so
    // a stray pick can be told from the sum.
    const std::string local = "C:\\Users\\me\\AppData\\Local";
    d.file(local + "\\Google\\Chrome\\User Data\\Default\\Cache\\f_0001", 1);
    d.file(local + "\\Google\\Chrome\\User Data\\Default\\Cache\\Cache_Data\\data_1", 2);
    d.file(local + "\\Google\\Chrome\\User Data\\Default\\History", 1000);  // outside Cache
    d.file(local + "\\Microsoft\\Edge\\User Data\\Default\\Cache\\x", 4);
    d.file(local + "\\Mozilla\\Firefox\\Profiles\\abc.default\\cache2\\e", 8);
    // 1 + 2 + 4 + 8 = 15 over three browsers. The Chrome history lies beside the Cache folder, not
    // in it, and stays out.
    EXPECT_TRUE(measured(cleaner().scan_browser_cache(), 4, 15));

    d.file("C:\\Windows\\SoftwareDistribution\\Download\\kb\\a.cab", 16);
    d.file("C:\\Windows\\Installer\\$PatchCache$\\Managed\\b.msp", 32);
    d.file("C:\\Windows\\Installer\\product.msi", 1000);  // outside the patch cache
    d.file(local + "\\Microsoft\\Windows\\INetCache\\IE\\c.htm", 64);
    // 16 + 32 + 64 = 112. The product.msi one level above the patch cache is not touched by the
    // scan.
    EXPECT_TRUE(measured(cleaner().scan_system_cache(), 3, 112));

    d.file("C:\\Windows\\WinSxS\\Backup\\x.manifest", 128);
    d.file("C:\\Windows\\Temp\\WindowsUpdate\\log\\y", 256);
    // Lies in WinSxS but not in its Backup folder, so old_updates must stay at 128 + 256 = 384.
    d.file("C:\\Windows\\WinSxS\\amd64_component\\z.dll", 1000);
    EXPECT_TRUE(measured(cleaner().scan_old_updates(), 2, 384));

    d.file(local + "\\Temp\\t.tmp", 512);
    d.file(local + "\\CrashDumps\\app.exe.123.dmp", 1024);
    // INetCache is system cache and software cache; CrashDumps is software
    // cache and memory dumps: each category counts them.
    EXPECT_TRUE(measured(cleaner().scan_software_cache(), 3, 64 + 512 + 1024));

    d.file("C:\\Windows\\MEMORY.DMP", 2048);
    d.file("C:\\Windows\\Minidump\\040124-01.dmp", 4096);
    // The dump from CrashDumps was already in the software cache total and counts again here.
    // Adding up all categories can therefore give more than the disk holds.
    EXPECT_TRUE(measured(cleaner().scan_memory_dumps(), 3, 2048 + 4096 + 1024));
}

TEST_F(ScanTest, MemoryDumpAsAFileCountsItselfUnlessItsSizeIsUnreadable)
{
    // This location is a file and not a folder, so there is nothing to walk: it stands for itself
    // and must pass the same size check as a walked file.
    d.file("C:\\Windows\\MEMORY.DMP", 5000);
    EXPECT_TRUE(measured(cleaner().scan_memory_dumps(), 1, 5000));
    d.fake.size_unreadable.insert("C:\\Windows\\MEMORY.DMP");
    EXPECT_TRUE(measured(cleaner().scan_memory_dumps(), 0, 0));
}

TEST_F(ScanTest, WalkedCategoriesSkipUnreadableSizesAndUnlistableFolders)
{
    // Sizes 1, 2 and 4 tell the files apart. Only the first is left once b.log loses its size and
    // the locked folder hides c.log, and the walk goes on past both.
    d.file("C:\\Windows\\Logs\\a.log", 1);
    d.file("C:\\Windows\\Logs\\b.log", 2);
    d.file("C:\\Windows\\Logs\\locked\\c.log", 4);
    d.fake.size_unreadable.insert("C:\\Windows\\Logs\\b.log");
    d.fake.unlistable.insert("C:\\Windows\\Logs\\locked");
    EXPECT_TRUE(measured(cleaner().scan_windows_logs(), 1, 1));
    d.fake.unlistable.insert("C:\\Windows\\Logs");  // a walked location never fails its scan
    EXPECT_TRUE(measured(cleaner().scan_windows_logs(), 0, 0));
}

// --- temporary files ---------------------------------------------------------------

TEST_F(ScanTest, TempOnTheSystemDriveCoversWindowsDefaultEnvAndEveryProfile)
{
    // Five files with doubling sizes give 31. A Default profile counted twice would make it 33,
    // and the profile "me", which TMP names as well, would make it 35.
    d.file("C:\\Windows\\Temp\\w.tmp", 1);
    d.file("C:\\Users\\Default\\AppData\\Local\\Temp\\def.tmp", 2);  // also reached by the listing: once
    d.file("C:\\Users\\me\\AppData\\Local\\Temp\\sub\\me.tmp", 4);
    d.file("C:\\Users\\other\\AppData\\Local\\Temp\\o.tmp", 8);
    d.file("C:\\Users\\nothing\\Documents\\doc.txt", 1000);
    d.file("C:\\Users\\desktop.ini", 1000);                           // a file among the profiles
    d.file("C:\\TempOfTheUser\\t.tmp", 16);
    d.file("C:\\Temp\\drive-temp.tmp", 1000);                         // only for other drives
    d.fake.set_env("TEMP", std::string("C:\\TempOfTheUser"));
    d.fake.set_env("TMP", std::string(kUserTemp));
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 5, 31));
    // The system drive may be left out, or given with or without its final backslash, with the
    // same result.
    EXPECT_TRUE(measured(cleaner().scan_temp_files("C:\\"), 5, 31));
    EXPECT_TRUE(measured(cleaner().scan_temp_files("C:"), 5, 31));
}

TEST_F(ScanTest, TempAndTmpWithTheSameTextAreMeasuredOnceTwoSpellingsTwice)
{
    // Folders are told apart by their text and not by what they are on disk. The test fixes that
    // rule for both cases, equal text and different text.
    d.add_drive('Q');
    d.file("C:\\Windows\\Temp\\w.tmp", 1);
    d.file("C:\\shared\\s.tmp", 10);
    // Q is the same folder as C under another name: the same directory under
    // two texts, as an 8.3 short name would be.
    d.fake.map_drive('Q', d.tree.windows_path("C"));

    d.fake.set_env("TEMP", std::string("C:\\shared"));
    d.fake.set_env("TMP", std::string("C:\\shared"));
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 2, 11));

    // Now s.tmp is reached under two names and counts twice: 1 + 10 + 10 = 21 bytes in 3 files.
    d.fake.set_env("TMP", std::string("Q:\\shared"));
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 3, 21));
}

TEST_F(ScanTest, TempFallsBackToTheSystemTemporaryFolder)
{
    // Sizes 3 and 5 show which folder was used: 3 is the system folder, 5 the one in TEMP, 8 both.
    d.file("C:\\SysTemp\\a.tmp", 3);
    d.file("C:\\UserTemp\\b.tmp", 5);
    d.fake.set_system_temp("C:\\SysTemp");
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 1, 3));  // both unset: one folder, once

    d.fake.set_env("TEMP", std::string("C:\\UserTemp"));
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 2, 8));  // TMP unset: the system folder

    // Set but empty is not the same as unset. An unset variable falls back to the system folder,
    // while an empty one adds no folder, so the 3 bytes drop out again.
    d.fake.set_env("TMP", std::string(""));
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 1, 5));  // empty: nothing added
}

TEST_F(ScanTest, TempOnAnotherDriveMeasuresItsTempFolderAndTheUsersTemp)
{
    // On another drive only its top-level Temp folder and the folder from TEMP and TMP count, the
    // latter even though it lies on C:. That gives 1 + 2 = 3, and each 1000-byte file marks a
    // place that belongs to the system drive alone.
    d.add_drive('D');
    d.file("D:\\Temp\\d.tmp", 1);
    d.file("D:\\Windows\\Temp\\not-system.tmp", 1000);
    d.file("D:\\Users\\x\\AppData\\Local\\Temp\\not-system.tmp", 1000);
    d.file("C:\\Windows\\Temp\\w.tmp", 1000);
    d.file("C:\\Users\\me\\AppData\\Local\\Temp\\me.tmp", 2);
    d.file("C:\\Users\\other\\AppData\\Local\\Temp\\o.tmp", 1000);
    d.fake.set_env("TEMP", std::string(kUserTemp));
    d.fake.set_env("TMP", std::string(kUserTemp));
    EXPECT_TRUE(measured(cleaner().scan_temp_files("D:\\"), 2, 3));
    // A scan called without a drive uses the current one, so this has to match the call that named
    // D: directly.
    cleaner().set_current_drive("D:\\");
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 2, 3));
}

TEST_F(ScanTest, TempFailsWhenUsersCannotBeListedAndNeverFollowsAProfileLink)
{
    d.file("C:\\Users\\me\\AppData\\Local\\Temp\\me.tmp", 2);
    d.file("C:\\outside\\AppData\\Local\\Temp\\precious", 1000);
    // No skip when the link cannot be made: the result must be the same with or without it, and
    // the rest of the test needs no link. If it were followed, the scan would give 2 files and
    // 1002 bytes.
    const bool linked = d.dir_link("C:\\Users\\All Users", "C\\outside");
    EXPECT_TRUE(measured(cleaner().scan_temp_files(), 1, 2)) << "link made: " << linked;

    d.fake.unlistable.insert("C:\\Users");
    // The profiles are found by listing this folder, so a refusal fails the whole scan instead of
    // leaving out the other users without a word.
    const ScanResult result = cleaner().scan_temp_files();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().path, "C:\\Users");
    // Another drive's scan never lists C:\Users.
    d.add_drive('D');
    EXPECT_TRUE(measured(cleaner().scan_temp_files("D:\\"), 0, 0));
}

// --- recycle bin, empty folders, duplicates ------------------------------------------

TEST_F(ScanTest, RecycleBinCountsEveryItemAndSumsTheKnownSizes)
{
    // An item of unknown size still counts as an item but adds no bytes: 3 items, and 100 +
    // 1048576 = 1048676.
    d.fake.recycle_bin_items = std::vector<RecycleBinItem>{
        {"C:\\$Recycle.Bin\\S-1\\$R1.txt", std::uint64_t{100}},
        {"C:\\$Recycle.Bin\\S-1\\$R2", std::nullopt},
        {"D:\\$Recycle.Bin\\S-1\\$R3.iso", std::uint64_t{1048576}},
    };
    EXPECT_TRUE(measured(cleaner().scan_recycle_bin(), 3, 1048676));
    // One bin that cannot be read leaves the others counted, and says so.
    d.fake.recycle_bin_unreadable = {"/d/.Trash-0/files"};
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(measured(cleaner().scan_recycle_bin(), 3, 1048676));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "读取回收站时出错: Not a directory: /d/.Trash-0/files\n");
    d.fake.recycle_bin_unreadable.clear();
    // The items are still in the list, yet a failed listing measures as zero. The flag is taken
    // back before the next step, so that a bin that does not exist is tried by itself.
    d.fake.recycle_bin_list_fails = true;
    EXPECT_TRUE(measured(cleaner().scan_recycle_bin(), 0, 0));
    d.fake.recycle_bin_list_fails = false;
    d.fake.recycle_bin_missing = true;
    EXPECT_TRUE(measured(cleaner().scan_recycle_bin(), 0, 0));
    EXPECT_EQ(d.fake.recycle_bin_items->size(), 3u);  // measuring empties nothing
}

TEST_F(ScanTest, DuplicateFilesCountTheRedundantCopies)
{
    // Of two equal files one is the original, so one copy and its 10 bytes are redundant, not two
    // files and 20.
    d.file("C:\\Users\\me\\Documents\\a.txt", 10);
    d.file("C:\\Users\\me\\Documents\\copy of a.txt", 10);
    EXPECT_TRUE(measured(cleaner().scan_duplicate_files(), 1, 10));
}

// --- get_category_info ----------------------------------------------------------------

TEST_F(ScanTest, CategoryInfoDispatchesEveryKeyAndPassesErrorsOn)
{
    // Nearly every category gets a size of its own, so a key sent to the wrong scan shows in the
    // bytes. As no two files are equally large, there are no duplicates to find either.
    d.file("C:\\Windows\\Prefetch\\A.pf", 1);
    d.file("C:\\Windows\\Temp\\t.tmp", 2);
    d.file("C:\\Users\\me\\Downloads\\old.zip", 4);
    d.set_mtime_ns("C:\\Users\\me\\Downloads\\old.zip", kNow - 40 * kDay);
    d.file(std::string(kExplorer) + "\\thumbcache_1.db", 8);
    d.file("C:\\Windows\\Logs\\l.log", 16);
    d.file("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\c", 32);
    d.file("C:\\Windows\\SoftwareDistribution\\Download\\s", 64);
    d.file("C:\\Windows\\WinSxS\\Backup\\b", 128);
    d.file("C:\\Users\\big.bin", 104857601);
    // Shared by software_cache and memory_dumps, which is why both expect 256.
    d.file("C:\\Users\\me\\AppData\\Local\\CrashDumps\\x.dmp", 256);
    d.fake.recycle_bin_items = std::vector<RecycleBinItem>{{"r", std::uint64_t{512}}};

    // An unknown or empty key yields a zero result and not an error, so a caller cannot tell a
    // misspelt key from a category with nothing in it.
    struct Case { const char* key; std::int64_t count; std::uint64_t bytes; };
    const Case cases[] = {
        {"temp", 1, 2},           {"prefetch", 1, 1},         {"recycle_bin", 1, 512},
        {"downloads", 1, 4},      {"thumbnails", 1, 8},       {"windows_logs", 1, 16},
        {"browser_cache", 1, 32}, {"system_cache", 1, 64},    {"old_updates", 1, 128},
        {"large_files", 1, 104857601}, {"duplicate_files", 0, 0}, {"software_cache", 1, 256},
        {"memory_dumps", 1, 256}, {"no_such_key", 0, 0},      {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(measured(cleaner().get_category_info(c.key), c.count, c.bytes)) << c.key;

    // Besides the totals, this category passes on the list of files found, which has to survive
    // the trip through get_category_info.
    const ScanResult large = cleaner().get_category_info("large_files");
    ASSERT_TRUE(large.ok());
    ASSERT_EQ(large->files.size(), 1u);
    EXPECT_EQ(large->files[0].path, "C:\\Users\\big.bin");

    // The refusals pile up from here on, but each check asks for the category whose own folder was
    // just closed. Prefetch, downloads and temp report such an error, and it must reach the caller
    // instead of turning into a zero.
    d.fake.unlistable.insert(kPrefetch);
    EXPECT_FALSE(cleaner().get_category_info("prefetch").ok());
    d.fake.unlistable.insert(kDownloads);
    EXPECT_FALSE(cleaner().get_category_info("downloads").ok());
    d.fake.unlistable.insert("C:\\Users");
    EXPECT_FALSE(cleaner().get_category_info("temp").ok());
}
