// Cleans that must leave things alone: what is no file of the cleaned place,
// what a clock that cannot be read cannot date, what lies behind a link.
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr const char* kChromeCache = "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache";
constexpr const char* kDownloads = "C:\\Users\\me\\Downloads";

// Remembers every folder it is asked to list.
class RecordingPlatform : public FakePlatform {
public:
    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listed_.push_back(path);
        }
        return FakePlatform::list_directory(path, with_details);
    }

    std::vector<std::string> listed() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return listed_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> listed_;
};

bool starts_with(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

#ifndef _WIN32
// Windows has no named pipe or device entry in a folder; Wine cannot make one.
TEST(CleanGuards, TheBrowserCacheCleanRemovesLinksButNoOtherEntryThatIsNoFile)
{
    FixtureDrive d;
    const std::string cache = kChromeCache;
    d.file(cache + "\\data_0", 10);
    d.file(cache + "\\sub\\f_000001", 20);
    d.file("C:\\elsewhere\\keep", 40);
    ASSERT_TRUE(d.dir_link(cache + "\\sub\\to-elsewhere", "C\\elsewhere"));
    ASSERT_EQ(::mkfifo(d.native(cache + "\\pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(d.native(cache + "\\sub\\pipe").c_str(), 0600), 0);
    DiskCleaner cleaner(d.fake);

    EXPECT_TRUE(cleaned(cleaner.clean_browser_cache(), 2, 30));
    struct stat st {};
    EXPECT_EQ(::lstat(d.native(cache + "\\pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(::lstat(d.native(cache + "\\sub\\pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_NE(::lstat(d.native(cache + "\\sub\\to-elsewhere").c_str(), &st), 0);  // the link went
    EXPECT_TRUE(d.exists("C:\\elsewhere\\keep"));                                 // its target stayed
    EXPECT_FALSE(d.exists(cache + "\\data_0"));
}
#endif

#ifdef _WIN32
// The Windows runtime cannot show a moment before 1970 as a local time: a
// clock set there is a clock that cannot be read. On Linux every moment a
// clock reading can hold (about 1678..2262) converts, so "now" is always
// readable there and this case cannot arise.
TEST(CleanGuards, AClockThatCannotBeReadMakesNoDownloadOld)
{
    FixtureDrive d;
    const std::string dir = kDownloads;
    struct Case { const char* name; std::int64_t seconds; };
    const Case cases[] = {
        {"1950.zip", -631152000LL},
        {"2000.zip", 946684800LL},
        {"2024.zip", 1704067200LL},
    };
    for (const Case& c : cases) {
        d.file(dir + "\\" + c.name, 100);
        d.set_mtime(dir + "\\" + c.name, FileTime{c.seconds, 0});
    }
    DiskCleaner cleaner(d.fake);
    cleaner.set_clock([] { return std::chrono::system_clock::from_time_t(-315619200); });  // 1960-01-01

    EXPECT_TRUE(measured(cleaner.scan_downloads(), 0, 0));
    EXPECT_TRUE(cleaned(cleaner.clean_downloads(), 0, 0));
    for (const Case& c : cases)
        EXPECT_TRUE(d.exists(dir + "\\" + c.name)) << c.name;
}
#endif

TEST(CleanGuards, ATempFolderThatIsALinkIsNeverListedForCleaning)
{
    FixtureDrive d;
    RecordingPlatform platform;
    platform.map_drive('C', d.tree.windows_path("C"));
    platform.set_home(std::string(FixtureDrive::kHome));
    d.file("C:\\real\\a.tmp", 10);
    d.file("C:\\real\\sub\\b.tmp", 20);
    d.file("C:\\real2\\c.tmp", 30);
    if (!d.dir_link("C:\\TempLink", "C\\real") || !d.dir_link("C:\\TmpLink", "C\\real2"))
        GTEST_SKIP() << "this system can make no folder link (Wine 8 cannot)";
    platform.set_env("TEMP", std::string("C:\\TempLink"));
    platform.set_env("TMP", std::string("C:\\TmpLink"));
    DiskCleaner cleaner(platform);

    EXPECT_TRUE(cleaned(cleaner.clean_temp_files(), 0, 0));
    for (const std::string& path : platform.listed()) {
        EXPECT_FALSE(starts_with(path, "C:\\TempLink")) << path;
        EXPECT_FALSE(starts_with(path, "C:\\TmpLink")) << path;
    }
    for (const char* f : {"C:\\real\\a.tmp", "C:\\real\\sub\\b.tmp", "C:\\real2\\c.tmp"})
        EXPECT_TRUE(d.exists(f)) << f;
}
