/*
 * Builds small trees on a fixture drive, runs the cleans of DiskCleaner on them and checks the
 * returned figures, the printed text and which files are left. In the checks by cleaned() the
 * numbers are files removed, bytes removed and, where given, files that failed to go. Faults are
 * set by path on the fake platform and stay set until cleared, so tests that clean twice rely on
 * what the first run left behind. Two tests use a platform of their own over the same drive, one
 * to resolve relative paths and one to report huge file sizes.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "WindowsPath.h"

#include <gtest/gtest.h>

#include <map>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <memory>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr const char* kPrefetch = "C:\\Windows\\Prefetch";
constexpr const char* kDownloads = "C:\\Users\\me\\Downloads";
constexpr const char* kUserTemp = "C:\\Users\\me\\AppData\\Local\\Temp";
constexpr const char* kChromeCache = "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache";
constexpr const char* kEdgeCache = "C:\\Users\\me\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache";

// Ages are counted back from this pinned moment in the clock's own unit, so the results do not
// depend on the day the tests run.
constexpr std::int64_t kNow = 1721476800LL * kSecond;  // 2024-07-20 12:00:00 UTC

// GoogleTest makes a new fixture object for each test, so files, faults, environment and the
// selected drive do not carry over from one test to the next.
class CleanTest : public ::testing::Test {
protected:
    // Made at the first call and kept for the rest of the test: a drive chosen through
    // set_current_drive still holds at the next call. Faults added to d.fake after that are still
    // seen, because the cleaner works on that same object.
    DiskCleaner& cleaner()
    {
        if (!cleaner_) {
            cleaner_ = std::make_unique<DiskCleaner>(d.fake);
            cleaner_->set_clock(pinned_clock(kNow));
        }
        return *cleaner_;
    }

    // Runs a clean with standard output captured.
    template <class F>
    auto printing(F&& clean, std::string& out)
    {
        ::testing::internal::CaptureStdout();
        // The result is held in a variable because the captured text has to be fetched after the
        // clean and before returning. GoogleTest allows one capture of standard output at a time,
        // so calls of this helper must not be nested.
        auto result = clean();
        out = ::testing::internal::GetCapturedStdout();
        return result;
    }

    // Declared before cleaner_, so it is destroyed after it: the cleaner works on d.fake and must
    // not outlive it.
    FixtureDrive d;

private:
    std::unique_ptr<DiskCleaner> cleaner_;
};

}  // namespace

TEST_F(CleanTest, CategoriesWithoutACleanRemoveNothing)
{
    // One byte more than 100 MiB (100 * 1048576 = 104857600). The other files are a temporary
    // file, dumps and a pair of copies, so a clean run under the wrong key would have something to
    // take.
    d.file("C:\\Users\\big.bin", 104857601);
    d.dir("C:\\Users\\me\\empty");
    d.file("C:\\Users\\me\\AppData\\Local\\Temp\\t.tmp", 10);
    d.file("C:\\Users\\me\\AppData\\Local\\CrashDumps\\a.dmp", 10);
    d.file("C:\\Windows\\MEMORY.DMP", 10);
    d.file("C:\\Windows\\Minidump\\m.dmp", 10);
    d.file("C:\\Users\\me\\Documents\\a.txt", 10);
    d.file("C:\\Users\\me\\Documents\\a copy.txt", 10);
    // Two categories without a clean and two keys that name no category get the same answer: zero
    // figures and not a word printed, unlike a clean that fails, which prints a line.
    for (const char* key : {"large_files", "duplicate_files", "no_such_key", ""}) {
        std::string out;
        EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_category(key); }, out), 0, 0)) << key;
        EXPECT_EQ(out, "") << key;
    }
    for (const char* path : {"C:\\Users\\big.bin", "C:\\Users\\me\\empty", "C:\\Users\\me\\AppData\\Local\\Temp\\t.tmp",
                             "C:\\Users\\me\\AppData\\Local\\CrashDumps\\a.dmp", "C:\\Windows\\MEMORY.DMP",
                             "C:\\Windows\\Minidump\\m.dmp", "C:\\Users\\me\\Documents\\a copy.txt"})
        EXPECT_TRUE(d.exists(path)) << path;
}

// --- direct-entry cleans ------------------------------------------------------------

TEST_F(CleanTest, PrefetchRemovesDirectPfFilesAndSkipsWhatFails)
{
    // Only this file and B.pf go, which gives the 100 + 20 = 120 bytes expected below.
    d.file("C:\\Windows\\Prefetch\\A.EXE-1.pf", 100);
    d.file("C:\\Windows\\Prefetch\\B.pf", 20);
    // Stays, because the filter compares the extension by case: ".PF" is not ".pf".
    d.file("C:\\Windows\\Prefetch\\C.PF", 1);
    d.file("C:\\Windows\\Prefetch\\Layout.ini", 1);
    // Stays although its name fits: this clean looks at the folder's direct entries and does not
    // go down into subfolders.
    d.file("C:\\Windows\\Prefetch\\sub\\deep.pf", 1);
    d.file("C:\\Windows\\Prefetch\\refused.pf", 1);
    d.file("C:\\Windows\\Prefetch\\locked.pf", 1);
    d.file("C:\\Windows\\Prefetch\\unsized.pf", 1);
    // Two kinds of failure: a refusal is a lack of permission, a failing removal is a file in use.
    // Both must end up in the failed count.
    d.fake.removal_refused.insert("C:\\Windows\\Prefetch\\refused.pf");
    d.fake.removal_failing.insert("C:\\Windows\\Prefetch\\locked.pf");
    d.fake.size_unreadable.insert("C:\\Windows\\Prefetch\\unsized.pf");

    // The refused and the locked file count as failed; the unsized one was
    // never tried (the scan did not count it either).
    EXPECT_TRUE(cleaned(cleaner().clean_prefetch(), 2, 120, 2));
    EXPECT_FALSE(d.exists("C:\\Windows\\Prefetch\\A.EXE-1.pf"));
    EXPECT_FALSE(d.exists("C:\\Windows\\Prefetch\\B.pf"));
    for (const char* kept : {"C.PF", "Layout.ini", "sub\\deep.pf", "refused.pf", "locked.pf", "unsized.pf"})
        EXPECT_TRUE(d.exists(std::string(kPrefetch) + "\\" + kept)) << kept;
    EXPECT_TRUE(cleaned(cleaner().clean_prefetch(), 0, 0, 2));  // nothing left to take; the two still stay
}

TEST_F(CleanTest, UnlistableDirectLocationFailsAndClean_categoryPrintsTheError)
{
    struct Case { const char* key; const char* folder; const char* file; };
    const Case cases[] = {
        {"prefetch", kPrefetch, "C:\\Windows\\Prefetch\\A.pf"},
        {"downloads", kDownloads, "C:\\Users\\me\\Downloads\\old.zip"},
    };
    for (const Case& c : cases) {
        d.file(c.file, 1);
        // Ninety days is well past the 30-day limit of the downloads clean, so it is the failed
        // listing alone that keeps the file.
        d.set_mtime_ns(c.file, kNow - 90 * kDay);
        d.fake.unlistable.insert(c.folder);
        std::string out;
        // clean_category does not hand the failure on as a failed result: it prints it and returns
        // a summary with zero figures and the reason in its error field.
        const CleanSummary summary = printing([&] { return cleaner().clean_category(c.key); }, out);
        EXPECT_TRUE(cleaned(summary, 0, 0)) << c.key;
        // The line carries the category's key as it was passed in, for example "清理prefetch时出错: ",
        // followed by the error text and a line break.
        const std::string expected =
            std::string("清理") + c.key + "时出错: " + permission_denied_error(c.folder).text() + "\n";
        EXPECT_EQ(out, expected);
        // The reason travels with the summary too, for callers that report it.
        EXPECT_EQ(summary.error, permission_denied_error(c.folder).text()) << c.key;
        EXPECT_TRUE(d.exists(c.file)) << c.key;
    }
    // Called directly, the same cleans return a result that is not ok, so a caller must test it
    // before reading any figures.
    EXPECT_FALSE(cleaner().clean_prefetch().ok());
    EXPECT_FALSE(cleaner().clean_downloads().ok());
}

TEST_F(CleanTest, DownloadsRemovesOnlyDirectFilesOlderThanTheCutOff)
{
    // The limit is exclusive: a file exactly 30 days old stays, one a single second older goes.
    // With older.zip (10) and ancient.exe (100) that makes 2 files and 110 bytes.
    const std::int64_t cutoff = kNow - 30 * kDay;
    struct Case { const char* path; std::int64_t mtime; std::uint64_t size; bool removed; };
    const Case cases[] = {
        {"C:\\Users\\me\\Downloads\\at-cutoff.zip", cutoff, 1, false},
        {"C:\\Users\\me\\Downloads\\older.zip", cutoff - kSecond, 10, true},
        {"C:\\Users\\me\\Downloads\\ancient.exe", kNow - 1000 * kDay, 100, true},
        {"C:\\Users\\me\\Downloads\\young.pdf", kNow - kDay, 1000, false},
        {"C:\\Users\\me\\Downloads\\folder\\old-inside.zip", kNow - 1000 * kDay, 1, false},
        {"C:\\Users\\me\\Downloads\\unreadable.zip", kNow - 1000 * kDay, 1, false},
    };
    for (const Case& c : cases) {
        d.file(c.path, c.size);
        d.set_mtime_ns(c.path, c.mtime);
    }
    // Old enough to go, but its size cannot be read, so the clean passes it over and leaves it out
    // of the count.
    d.fake.size_unreadable.insert("C:\\Users\\me\\Downloads\\unreadable.zip");
    EXPECT_TRUE(cleaned(cleaner().clean_downloads(), 2, 110));
    for (const Case& c : cases)
        EXPECT_EQ(d.exists(c.path), !c.removed) << c.path;
    EXPECT_TRUE(d.exists("C:\\Users\\me\\Downloads\\folder"));
}

// --- walked cleans ------------------------------------------------------------------

TEST_F(CleanTest, ThumbnailsAndLogsRemoveWhatTheirFiltersSelect)
{
    const std::string explorer = "C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\Explorer";
    // The sizes are different powers of two, so a byte total tells exactly which files were
    // counted: 11 can only be 1 + 2 + 8.
    struct Case { std::string path; std::uint64_t size; bool removed; };
    const std::vector<Case> thumbs = {
        {explorer + "\\thumbcache_256.db", 1, true}, {explorer + "\\THUMBCACHE_32.tmp", 2, true},
        {explorer + "\\Thumbs.DB", 4, false},        {explorer + "\\sub\\iconcache.db", 8, true},
        {explorer + "\\ExplorerStartupLog.etl", 16, false},
    };
    for (const Case& c : thumbs)
        d.file(c.path, c.size);
    // This filter ignores case, as THUMBCACHE_32.tmp shows, and the walk reaches subfolders, as
    // iconcache.db shows. Thumbs.DB lies in the same folder but is not selected.
    EXPECT_TRUE(cleaned(cleaner().clean_thumbnails(), 3, 11));
    for (const Case& c : thumbs)
        EXPECT_EQ(d.exists(c.path), !c.removed) << c.path;

    // Here case does matter: System.evtx goes and Setup.EVTX stays. The extension must also end
    // the name, so x.log.bak stays.
    const std::vector<Case> logs = {
        {"C:\\Windows\\System32\\winevt\\Logs\\System.evtx", 1, true},
        {"C:\\Windows\\System32\\winevt\\Logs\\Setup.EVTX", 2, false},
        {"C:\\Windows\\Logs\\CBS\\CBS.log", 4, true},
        {"C:\\Windows\\Logs\\CBS\\CbsPersist.cab", 8, false},
        {"C:\\Windows\\Logs\\x.log.bak", 16, false},
        {"C:\\Windows\\System32\\config\\SYSTEM.log", 32, false},  // outside both locations
    };
    for (const Case& c : logs)
        d.file(c.path, c.size);
    // With CBS.log refused the first run removes only System.evtx: 1 file, 1 byte, 1 failed. Once
    // the refusal is lifted the second run finds just CBS.log left to take, with its 4 bytes.
    d.fake.removal_refused.insert("C:\\Windows\\Logs\\CBS\\CBS.log");
    EXPECT_TRUE(cleaned(cleaner().clean_windows_logs(), 1, 1, 1));
    EXPECT_TRUE(d.exists("C:\\Windows\\Logs\\CBS\\CBS.log"));
    d.fake.removal_refused.clear();
    EXPECT_TRUE(cleaned(cleaner().clean_windows_logs(), 1, 4));
    for (const Case& c : logs)
        EXPECT_EQ(d.exists(c.path), !c.removed) << c.path;
}

TEST_F(CleanTest, SystemCacheAndOldUpdatesRemoveEveryFileButKeepFolders)
{
    d.file("C:\\Windows\\SoftwareDistribution\\Download\\kb1\\a.cab", 1);
    d.file("C:\\Windows\\SoftwareDistribution\\Download\\b.psf", 2);
    d.file("C:\\Windows\\SoftwareDistribution\\DataStore\\DataStore.edb", 4);
    d.file("C:\\Windows\\Installer\\$PatchCache$\\Managed\\x.msp", 8);
    d.file("C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\INetCache\\IE\\c.htm", 16);
    d.file("C:\\Windows\\SoftwareDistribution\\Download\\unreadable", 1);
    // A file of unreadable size is passed over by this clean, while the temporary files and
    // browser cache cleans remove it and count it with no bytes.
    d.fake.size_unreadable.insert("C:\\Windows\\SoftwareDistribution\\Download\\unreadable");
    // a.cab, b.psf and c.htm make 1 + 2 + 16 = 19. DataStore and the installer's patch cache are
    // not among the cleaned places, so 4 and 8 must not show up in the total.
    EXPECT_TRUE(cleaned(cleaner().clean_system_cache(), 3, 19));
    EXPECT_FALSE(d.exists("C:\\Windows\\SoftwareDistribution\\Download\\kb1\\a.cab"));
    EXPECT_TRUE(d.exists("C:\\Windows\\SoftwareDistribution\\Download\\kb1"));
    EXPECT_TRUE(d.exists("C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\INetCache\\IE"));
    EXPECT_TRUE(d.exists("C:\\Windows\\SoftwareDistribution\\DataStore\\DataStore.edb"));
    EXPECT_TRUE(d.exists("C:\\Windows\\Installer\\$PatchCache$\\Managed\\x.msp"));
    EXPECT_TRUE(d.exists("C:\\Windows\\SoftwareDistribution\\Download\\unreadable"));

    // The second clean takes two places, WinSxS\Backup and Temp\WindowsUpdate: 32 + 64 = 96. The
    // neighbours of 128 and 256 bytes would show at once if the clean reached up to a parent
    // folder.
    d.file("C:\\Windows\\WinSxS\\Backup\\x.manifest", 32);
    d.file("C:\\Windows\\Temp\\WindowsUpdate\\deep\\y.log", 64);
    d.file("C:\\Windows\\WinSxS\\amd64_x\\z.dll", 128);
    d.file("C:\\Windows\\Temp\\other.tmp", 256);
    EXPECT_TRUE(cleaned(cleaner().clean_old_updates(), 2, 96));
    EXPECT_TRUE(d.exists("C:\\Windows\\Temp\\WindowsUpdate\\deep"));
    EXPECT_TRUE(d.exists("C:\\Windows\\WinSxS\\amd64_x\\z.dll"));
    EXPECT_TRUE(d.exists("C:\\Windows\\Temp\\other.tmp"));
}

// --- temporary files ---------------------------------------------------------------

TEST_F(CleanTest, TempRemovesReadOnlyFilesCountsRefusalsAndPrunesEmptiedFolders)
{
    d.fake.set_env("TEMP", std::string(kUserTemp));
    const std::string t = kUserTemp;
    d.file(t + "\\a.tmp", 1048576);
    d.file(t + "\\ro.tmp", 524288);
    d.set_read_only(t + "\\ro.tmp");
    // For "one" to go, the folders have to be removed from the deepest up: "two" is empty only
    // after "three" has gone, and "one" only after "two".
    d.file(t + "\\one\\two\\three\\deep.tmp", 1);
    d.dir(t + "\\already-empty");
    d.file(t + "\\keep\\refused.tmp", 1);
    // The inner folder is emptied and goes, while its parent "keep" has to stay because it still
    // holds the refused file.
    d.file(t + "\\keep\\inner\\x.tmp", 1);
    d.file(t + "\\attr-refused.tmp", 1);
    d.file(t + "\\locked\\in-use.tmp", 1);
    d.file(t + "\\unsized.tmp", 999);
    d.fake.removal_refused.insert(t + "\\keep\\refused.tmp");
    // Removal needs no attribute cleared first: the clean never asks for it.
    d.fake.clear_read_only_refused.insert(t + "\\attr-refused.tmp");
    d.fake.removal_failing.insert(t + "\\locked\\in-use.tmp");  // not a permission failure
    d.fake.size_unreadable.insert(t + "\\unsized.tmp");

    std::string out;
    const CleanResult result = printing([&] { return cleaner().clean_temp_files(); }, out);
    // Removed: a, ro, deep, inner\x, attr-refused, unsized (size 0). Failed:
    // the refusal and the file held open by another program.
    EXPECT_TRUE(cleaned(result, 6, 1048576 + 524288 + 3, 2));
    // 1572867 bytes divided by 1048576 is a little over 1.5, printed with two decimals. The
    // unsized file counts among the 6 but adds nothing to the bytes.
    EXPECT_EQ(out, "清理临时文件: 删除了 6 个文件，共 1.50 MB，失败 2 个\n");

    EXPECT_TRUE(d.exists(kUserTemp));  // the location itself stays
    for (const char* gone : {"a.tmp", "ro.tmp", "one", "already-empty", "keep\\inner", "attr-refused.tmp", "unsized.tmp"})
        EXPECT_FALSE(d.exists(t + "\\" + gone)) << gone;
    for (const char* kept : {"keep\\refused.tmp", "locked\\in-use.tmp"})
        EXPECT_TRUE(d.exists(t + "\\" + kept)) << kept;
}

TEST_F(CleanTest, TempLocationsFollowTheSelectedDriveAndTheEnvironment)
{
    d.add_drive('D');
    d.file("C:\\Windows\\Temp\\w.tmp", 1);
    d.file("C:\\Users\\Default\\AppData\\Local\\Temp\\default.tmp", 1);
    d.file("C:\\Users\\other\\AppData\\Local\\Temp\\other.tmp", 1);
    d.file("C:\\T1\\t1.tmp", 2);
    d.file("C:\\T2\\t2.tmp", 4);
    d.file("D:\\Temp\\drive.tmp", 1);
    d.fake.set_env("TEMP", std::string("C:\\T1"));
    d.fake.set_env("TMP", std::string("C:\\T2"));
    // The selected drive decides only whether C:\Windows\Temp is cleaned. The folders named by
    // TEMP and TMP are cleaned whatever drive is selected, which gives 2 files and 2 + 4 = 6
    // bytes.
    cleaner().set_current_drive("D:\\");
    std::string out;
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_temp_files(); }, out), 2, 6));
    EXPECT_TRUE(d.exists("C:\\Windows\\Temp\\w.tmp"));  // not the system drive: left alone
    EXPECT_TRUE(d.exists("D:\\Temp\\drive.tmp"));       // measured by the scan, never cleaned
    EXPECT_TRUE(d.exists("C:\\Users\\Default\\AppData\\Local\\Temp\\default.tmp"));
    EXPECT_TRUE(d.exists("C:\\Users\\other\\AppData\\Local\\Temp\\other.tmp"));

    cleaner().set_current_drive("C:\\");
    // T1 and T2 were emptied by the run before, so the one file and one byte counted now are w.tmp
    // alone.
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_temp_files(); }, out), 1, 1));
    EXPECT_FALSE(d.exists("C:\\Windows\\Temp\\w.tmp"));
    EXPECT_TRUE(d.exists("C:\\Windows\\Temp"));

    // No fallback for an unset TEMP or TMP in the clean.
    d.file("C:\\SysTemp\\s.tmp", 1);
    d.fake.set_system_temp("C:\\SysTemp");
    d.fake.set_env("TEMP", std::nullopt);
    d.fake.set_env("TMP", std::nullopt);
    // C: is still selected, but its Windows\Temp is empty by now, so zero shows that s.tmp in the
    // system's temporary folder was not looked for. The summary line is printed even when nothing
    // went.
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_temp_files(); }, out), 0, 0));
    EXPECT_EQ(out, "清理临时文件: 删除了 0 个文件，共 0.00 MB，失败 0 个\n");
    EXPECT_TRUE(d.exists("C:\\SysTemp\\s.tmp"));
}

TEST_F(CleanTest, TempTakesTheLocalFolderBesideAppData)
{
    d.file("C:\\Users\\me\\AppData\\Local\\Temp\\x.tmp", 8);
    d.file("C:\\Users\\me\\AppData\\Roaming\\settings.ini", 1);
    // This test sets neither TEMP nor TMP. The clean goes from the Roaming folder to its neighbour
    // Local and takes the Temp folder there, without touching Roaming itself.
    d.fake.set_env("APPDATA", std::string("C:\\Users\\me\\AppData\\Roaming"));
    std::string out;
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_temp_files(); }, out), 1, 8));
    EXPECT_FALSE(d.exists("C:\\Users\\me\\AppData\\Local\\Temp\\x.tmp"));
    EXPECT_TRUE(d.exists("C:\\Users\\me\\AppData\\Roaming\\settings.ini"));
}

#ifndef _WIN32
// A name in the temporary folder may be a hard link to a file elsewhere (a
// configuration file only its owner may read). Removing that name must not
// change the file's mode: removal needs no write permission on the file.
TEST_F(CleanTest, TempLeavesTheModeOfAFileLinkedInFromElsewhere)
{
    d.fake.set_env("TEMP", std::string(kUserTemp));
    d.file("C:\\etc\\sudoers", 10);
    d.dir(kUserTemp);
    const std::string outside = d.native("C:\\etc\\sudoers").string();
    // No write permission for anyone, so a clean that first made the file writable would leave a
    // changed mode behind.
    ASSERT_EQ(::chmod(outside.c_str(), 0440), 0);
    // Both names now belong to one file with a link count of 2, so its state can still be read
    // through the outside name once the other is gone.
    ASSERT_EQ(::link(outside.c_str(), d.native(std::string(kUserTemp) + "\\linked.tmp").c_str()), 0);

    std::string out;
    // The 10 bytes are counted although the data is still on the disk under its other name.
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_temp_files(); }, out), 1, 10));
    EXPECT_FALSE(d.exists(std::string(kUserTemp) + "\\linked.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat(outside.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permission bits to compare. The link count
    // of 1 below shows that just the name in the temporary folder went.
    EXPECT_EQ(st.st_mode & 07777, 0440u);
    EXPECT_EQ(st.st_nlink, 1u);
}
#endif

namespace {

// Resolves a path that is not absolute against a working directory, as
// Windows does: "..\Local\Temp" from C:\Program\bin is C:\Program\Local\Temp.
class WorkingDirectoryPlatform : public FakePlatform {
public:
    // Turns "." into C:\Program\bin. The overrides below all pass their path through here, so a
    // relative path that slips through the cleaner reaches real files of the fixture and shows up
    // as a missing file.
    std::string resolve(const std::string& path) const
    {
        if (WindowsPath::is_absolute(path))
            return path;
        return WindowsPath::normalize_absolute(WindowsPath::join("C:\\Program\\bin", path));
    }
    Result<std::vector<DirEntry>> list_directory(const std::string& p, bool details) override
    {
        return FakePlatform::list_directory(resolve(p), details);
    }
    Result<FileInfo> file_info(const std::string& p) override { return FakePlatform::file_info(resolve(p)); }
    Status remove_file(const std::string& p) override { return FakePlatform::remove_file(resolve(p)); }
    Status remove_directory(const std::string& p) override { return FakePlatform::remove_directory(resolve(p)); }
    Status clear_read_only(const std::string& p) override { return FakePlatform::clear_read_only(resolve(p)); }
};

}  // namespace

TEST_F(CleanTest, TempNeverCleansRelativeToTheWorkingDirectoryOrAWholeDrive)
{
    WorkingDirectoryPlatform platform;
    // This platform stands in for d.fake, so it needs its own mapping of C: to the fixture's tree.
    platform.map_drive('C', d.tree.windows_path("C"));
    d.file("C:\\Program\\Local\\Temp\\not-temp.dat", 1);  // "..\Local\Temp" seen from the program folder
    d.file("C:\\Program\\bin\\sorvane.exe", 1);
    d.file("C:\\important.txt", 1);
    DiskCleaner cleaner(platform);
    cleaner.set_current_drive("D:\\");  // keep C:\Windows\Temp out of it

    // A null pointer stands for a variable that is not set, which is not the same as one set to an
    // empty text.
    struct Case { const char* temp; const char* appdata; };
    const Case cases[] = {
        {nullptr, nullptr},      // APPDATA unset
        {nullptr, "Roaming"},    // APPDATA not absolute
        {".", nullptr},          // TEMP relative: the working directory
        {"C:\\", nullptr},       // TEMP set to a whole drive
        {"C:\\.", "C:\\x\\.."},  // the same, spelled otherwise
    };
    for (const Case& c : cases) {
        // Both variables are written in every round, so no value from the case before is left
        // over.
        platform.set_env("TEMP", c.temp ? std::optional<std::string>(c.temp) : std::nullopt);
        platform.set_env("APPDATA", c.appdata ? std::optional<std::string>(c.appdata) : std::nullopt);
        ::testing::internal::CaptureStdout();
        const CleanResult result = cleaner.clean_temp_files();
        ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(cleaned(result, 0, 0)) << (c.temp ? c.temp : "-") << " " << (c.appdata ? c.appdata : "-");
    }
    for (const char* kept : {"C:\\Program\\Local\\Temp\\not-temp.dat", "C:\\Program\\bin\\sorvane.exe",
                             "C:\\important.txt"})
        EXPECT_TRUE(d.exists(kept)) << kept;
}

// --- recycle bin -----------------------------------------------------------------------

TEST_F(CleanTest, RecycleBinReportsWhatItRemoved)
{
    // The item of unknown size counts as removed but adds no bytes: 3 items, 1048576 + 524288 =
    // 1572864.
    d.fake.recycle_bin_items = std::vector<RecycleBinItem>{
        {"a", std::uint64_t{1048576}}, {"b", std::nullopt}, {"c", std::uint64_t{524288}}};
    std::string out;
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_recycle_bin(); }, out), 3, 1572864));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(d.fake.recycle_bin_items->empty());
    EXPECT_TRUE(cleaned(cleaner().clean_category("recycle_bin"), 0, 0));  // already empty
}

TEST_F(CleanTest, APartialEmptyReportsWhatWentAndWhatStayed)
{
    // One item refuses, and one drive's bin cannot be read at all: the rest
    // still goes and is counted; the two that stayed count as failed and
    // the first reason is printed.
    d.fake.recycle_bin_items = std::vector<RecycleBinItem>{
        {"a", std::uint64_t{1048576}}, {"kept", std::uint64_t{7}}, {"c", std::uint64_t{524288}}};
    d.fake.recycle_bin_kept = {"kept"};
    d.fake.recycle_bin_unreadable = {"/d/.Trash-0/files"};
    std::string out;
    // The two items that went make up the bytes, and the 7 of the kept one are left out. Failures
    // of this kind do not fail the category: the figures are still returned beside the printed
    // line.
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_category("recycle_bin"); }, out), 2, 1572864, 2));
    EXPECT_EQ(out, "清空回收站时出错: Permission denied: kept\n");
    ASSERT_EQ(d.fake.recycle_bin_items->size(), 1u);
    EXPECT_EQ(d.fake.recycle_bin_items->front().path, "kept");
}

TEST_F(CleanTest, RecycleBinFailures)
{
    // The emptying fails: everything stays, and counts as failed.
    d.fake.recycle_bin_items = std::vector<RecycleBinItem>{{"a", std::uint64_t{100}}};
    d.fake.recycle_bin_empty_fails = true;
    std::string out;
    // A failed emptying still returns figures, with the item counted as failed, because the bin
    // could be listed and what stayed is known.
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_category("recycle_bin"); }, out), 0, 0, 1));
    EXPECT_EQ(out, "清空回收站时出错: recycle bin cannot be emptied: recycle bin\n");
    EXPECT_EQ(d.fake.recycle_bin_items->size(), 1u);

    // The bins cannot even be looked at: nothing is removed, and the
    // category fails as a whole.
    d.fake.recycle_bin_empty_fails = false;
    // The flag before is taken back first, so that this stage tests the failed listing by itself.
    d.fake.recycle_bin_list_fails = true;
    const CleanResult unknown = cleaner().clean_recycle_bin();
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().text(), "recycle bin cannot be read: recycle bin");
    EXPECT_EQ(printing([&] { return cleaner().clean_category("recycle_bin"); }, out).cleaned_count, 0);
    // This is the general line for a category that failed as a whole, with its key in it. The one
    // for a failed emptying above has a wording of its own.
    EXPECT_EQ(out, "清理recycle_bin时出错: recycle bin cannot be read: recycle bin\n");
    EXPECT_EQ(d.fake.recycle_bin_items->size(), 1u);

    // Missing facility: nothing happens, nothing is printed.
    d.fake.recycle_bin_list_fails = false;
    d.fake.recycle_bin_missing = true;
    EXPECT_TRUE(cleaned(printing([&] { return cleaner().clean_recycle_bin(); }, out), 0, 0));
    EXPECT_EQ(out, "");
    EXPECT_EQ(d.fake.recycle_bin_items->size(), 1u);
}

// --- browser caches ----------------------------------------------------------------------

TEST_F(CleanTest, BrowserCacheRemovesTheCacheTreesOfEachBrowserAndReportsWhatWent)
{
    const std::string chrome = kChromeCache;
    const std::string edge = kEdgeCache;
    const std::string firefox = "C:\\Users\\me\\AppData\\Local\\Mozilla\\Firefox\\Profiles\\p.default";
    d.file(chrome + "\\index", 1);
    d.file(chrome + "\\Cache_Data\\data_0", 2);
    d.file(chrome + "\\Cache_Data\\deep\\f_000001", 4);
    // If its 1000 bytes were counted the total would be 1031 instead of 1 + 2 + 4 + 8 + 16 = 31.
    d.file(chrome + "\\Cache_Data\\unsized", 1000);
    d.dir(chrome + "\\empty");
    d.file(edge + "\\Cache_Data\\data_1", 8);
    d.file(firefox + "\\cache2\\entries\\e", 16);
    d.file("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\History", 1);
    // "Code Cache" lies beside "Cache" in the same profile and must stay, as must the history.
    d.file("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Code Cache\\js\\x", 1);
    d.file(firefox + "\\places.sqlite", 1);
    d.fake.size_unreadable.insert(chrome + "\\Cache_Data\\unsized");

    // The file of unknown size went too: it counts, with no bytes.
    EXPECT_TRUE(cleaned(cleaner().clean_category("browser_cache"), 6, 31));
    // The cache folder itself goes along with its contents, unlike a temporary folder, which is
    // emptied but kept.
    EXPECT_FALSE(d.exists(chrome));
    EXPECT_FALSE(d.exists(edge));
    EXPECT_FALSE(d.exists(firefox + "\\cache2"));
    EXPECT_TRUE(d.exists("C:\\Users\\me\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default"));
    EXPECT_TRUE(d.exists("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\History"));
    EXPECT_TRUE(d.exists("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Code Cache\\js\\x"));
    EXPECT_TRUE(d.exists(firefox + "\\places.sqlite"));
}

TEST_F(CleanTest, BrowserCacheCountsOnlyWhatWentAndTheRestAsFailed)
{
    const std::string chrome = kChromeCache;
    d.file(chrome + "\\a", 1);
    d.file(chrome + "\\sub\\locked", 2);
    d.file(chrome + "\\sub\\b", 4);
    d.fake.removal_failing.insert(chrome + "\\sub\\locked");
    // Files a and b went with 1 + 4 = 5 bytes. The locked one adds to the failed count and not to
    // the bytes.
    EXPECT_TRUE(cleaned(cleaner().clean_browser_cache(), 2, 5, 1));
    EXPECT_TRUE(d.exists(chrome + "\\sub\\locked"));
    EXPECT_FALSE(d.exists(chrome + "\\a"));
    EXPECT_FALSE(d.exists(chrome + "\\sub\\b"));
    d.fake.unlistable.insert(chrome);  // a cache that cannot be read is passed over
    // Unlike prefetch and downloads, this clean does not fail over a folder it cannot list, and
    // the locked file inside is not counted as failed because it was not reached.
    EXPECT_TRUE(cleaned(cleaner().clean_browser_cache(), 0, 0));
    EXPECT_TRUE(d.exists(chrome + "\\sub\\locked"));
}

// --- failures and totals ------------------------------------------------------------------

TEST_F(CleanTest, EveryCleanCountsAFileThatStayedAsFailedAndLeavesItOutOfItsFigures)
{
    // A file held open by another program (a sharing violation, not a
    // refusal) beside one that can go, in each clean's own location.
    struct Case { const char* key; std::string folder; const char* removable; const char* locked; };
    const std::string explorer = "C:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\Explorer";
    const Case cases[] = {
        {"temp", kUserTemp, "a.tmp", "sub\\in-use.tmp"},
        {"prefetch", kPrefetch, "A.pf", "B.pf"},
        {"downloads", kDownloads, "old.zip", "old-open.zip"},
        {"thumbnails", explorer, "thumbcache_1.db", "thumbcache_2.db"},
        {"windows_logs", "C:\\Windows\\Logs", "a.log", "b.log"},
        {"browser_cache", kChromeCache, "data_0", "sub\\data_1"},
        {"system_cache", "C:\\Windows\\SoftwareDistribution\\Download", "a.cab", "b.cab"},
        {"old_updates", "C:\\Windows\\WinSxS\\Backup", "a.manifest", "b.manifest"},
    };
    // Only the "temp" case needs this. The places of the cases do not overlap, so locked files
    // left by earlier rounds do not enter later figures.
    d.fake.set_env("TEMP", std::string(kUserTemp));
    for (const Case& c : cases) {
        const std::string removable = c.folder + "\\" + c.removable;
        const std::string locked = c.folder + "\\" + c.locked;
        d.file(removable, 2);
        d.file(locked, 4);
        // The age matters to the downloads clean alone, which would otherwise take neither file.
        d.set_mtime_ns(removable, kNow - 90 * kDay);
        d.set_mtime_ns(locked, kNow - 90 * kDay);
        d.fake.removal_failing.insert(locked);
        std::string out;
        const CleanSummary summary = printing([&] { return cleaner().clean_category(c.key); }, out);
        EXPECT_TRUE(cleaned(summary, 1, 2, 1)) << c.key;
        // A file that stayed is told by the failed count only. The error field is for a category
        // that could not be cleaned at all.
        EXPECT_FALSE(summary.error) << c.key;
        EXPECT_FALSE(d.exists(removable)) << c.key;
        EXPECT_TRUE(d.exists(locked)) << c.key;
    }
}

namespace {

// Reports chosen sizes for some files, in listings and file queries alike,
// as a file system with sparse files of any size would.
class LargeSizePlatform : public FakePlatform {
public:
    // The key is the bare name, so a file of that name gets the chosen size in whatever folder it
    // lies.
    std::map<std::string, std::uint64_t> sizes;  // by file name

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool details) override
    {
        auto listed = FakePlatform::list_directory(path, details);
        // Sizes are replaced only in a listing that succeeded and was asked for details. A failed
        // one is passed on unchanged.
        if (listed && details) {
            for (DirEntry& e : *listed) {
                const auto it = sizes.find(e.name);
                if (it != sizes.end())
                    e.size = it->second;
            }
        }
        return listed;
    }
    Result<FileInfo> file_info(const std::string& path) override
    {
        auto info = FakePlatform::file_info(path);
        // Takes what follows the last backslash. In a path without one, rfind gives npos, and
        // adding 1 wraps to 0, so the whole path is the name.
        const auto it = sizes.find(path.substr(path.rfind('\\') + 1));
        if (info && it != sizes.end())
            info->size = it->second;
        return info;
    }
};

}  // namespace

TEST_F(CleanTest, ByteTotalsPastSixtyFourBitsDoNotWrapInScansOrCleans)
{
    LargeSizePlatform platform;
    platform.map_drive('C', d.tree.windows_path("C"));
    // Two such files add up to 2^64 - 2, which still fits in 64 bits, so it takes the third to
    // overflow. A wrapped sum would come out near 8 EiB instead of 24.
    constexpr std::uint64_t kLargest = 9223372036854775807ULL;  // the largest file size there is
    for (const char* name : {"a.pf", "b.pf", "c.pf"}) {
        // On the disk each file is one byte long, and the size reported for it comes from the map.
        d.file(std::string(kPrefetch) + "\\" + name, 1);
        platform.sizes[name] = kLargest;
    }
    // Worked out in floating point from the start, so the expected value cannot wrap itself.
    const double expected_mib = 3.0 * static_cast<double>(kLargest) / 1048576.0;  // 24 EiB
    DiskCleaner cleaner(platform);
    // The scan has to come first, since the clean removes the files. Both must arrive at the same
    // total.
    const ScanResult scanned = cleaner.scan_prefetch();
    ASSERT_TRUE(scanned.ok());
    EXPECT_EQ(scanned->count, 3);
    EXPECT_DOUBLE_EQ(scanned->size_mb, expected_mib);
    const CleanResult removed = cleaner.clean_prefetch();
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(removed->cleaned_count, 3);
    EXPECT_DOUBLE_EQ(removed->cleaned_mb, expected_mib);
}
