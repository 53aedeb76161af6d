/*
 * Checks that cleaning the browser caches spares the cache of a browser that is running, names
 * that browser in the skipped list and counts only what was removed. The tests plant Chrome and
 * Edge caches on a fixture drive, let the fake platform answer which programs run, clean, and
 * compare the result with what is still on the drive. The first two feed the platform a made-up
 * list or a failed query. The last, built only outside Windows, reads the system's real process
 * list, so its order matters: start a process named chrome, wait until it is listed, clean, end
 * it, clean again.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef _WIN32
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <unistd.h>
#endif

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr const char* kChromeCache = "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache";
constexpr const char* kEdgeCache = "C:\\Users\\me\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache";

void plant_caches(FixtureDrive& d)
{
    // The sizes differ so that a byte total tells which cache it covers: 100 is Chrome alone, 10
    // is Edge alone, 110 is both.
    d.file(std::string(kChromeCache) + "\\Cache_Data\\data_0", 100);
    d.file(std::string(kEdgeCache) + "\\Cache_Data\\data_1", 10);
}

}  // namespace

TEST(RunningBrowser, TheCacheOfARunningBrowserIsLeftAndNamed)
{
    struct Case {
        std::vector<std::string> running;
        bool chrome_kept, edge_kept;
        std::vector<std::string> skipped;
    };
    // The rows pin down how names match: letter case is ignored, the .exe ending may be absent,
    // and the rest must match in full, so chromedriver.exe and chrome.exe.bak hold nothing back.
    const Case cases[] = {
        {{}, false, false, {}},
        {{"explorer.exe", "chrome.exe"}, true, false, {"Chrome"}},
        {{"MSEDGE.EXE"}, false, true, {"Edge"}},
        {{"msedge.exe", "Chrome.exe", "chrome.exe"}, true, true, {"Chrome", "Edge"}},
        {{"chrome", "msedge"}, true, true, {"Chrome", "Edge"}},  // the Linux names
        {{"chromedriver.exe", "msedge_proxy.exe", "chrome.exe.bak"}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running.empty() ? std::string("nothing running") : c.running.front());
        FixtureDrive d;
        plant_caches(d);
        d.fake.running = c.running;
        DiskCleaner cleaner(d.fake);
        // The scan measures a cache whether or not its browser runs.
        EXPECT_TRUE(measured(cleaner.scan_browser_cache(), 2, 110));
        const CleanResult result = cleaner.clean_browser_cache();
        ASSERT_TRUE(result.ok());
        // The list has a fixed order and no repeats: msedge.exe, Chrome.exe and chrome.exe running
        // together still give Chrome, then Edge.
        EXPECT_EQ(result->skipped, c.skipped);
        // Only what was removed is reported.
        const std::uint64_t removed = (c.chrome_kept ? 0 : 100) + (c.edge_kept ? 0 : 10);
        // With only MSEDGE.EXE running, Chrome's single file goes, so the count is 1 and the bytes
        // are 100.
        const std::int64_t count = (c.chrome_kept ? 0 : 1) + (c.edge_kept ? 0 : 1);
        EXPECT_TRUE(cleaned(*result, count, removed));
        EXPECT_EQ(d.exists(std::string(kChromeCache) + "\\Cache_Data\\data_0"), c.chrome_kept);
        // This looks at the cache folder itself, which is removed whole and not merely emptied.
        EXPECT_EQ(d.exists(kEdgeCache), c.edge_kept);
    }
}

TEST(RunningBrowser, NothingIsSkippedWhereThereIsNoCacheOrNoAnswer)
{
    FixtureDrive d;
    d.file(std::string(kEdgeCache) + "\\f", 10);
    d.fake.running = {"chrome.exe"};  // running, but it has no cache here
    DiskCleaner cleaner(d.fake);
    CleanResult result = cleaner.clean_browser_cache();
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->skipped.empty());
    EXPECT_FALSE(d.exists(kEdgeCache));

    // The system would not say what runs: cleaned as before.
    plant_caches(d);
    // A failed query must not block the clean or turn into an error: the result stays ok, nothing
    // is skipped and both caches go.
    d.fake.running_programs_fail = true;
    result = cleaner.clean_browser_cache();
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->skipped.empty());
    EXPECT_FALSE(d.exists(kChromeCache));
    EXPECT_FALSE(d.exists(kEdgeCache));
}

#ifndef _WIN32
namespace {

// A copy of `sleep` named `name`, running until the guard ends it.
class StandInProcess {
public:
    StandInProcess(const std::filesystem::path& folder, const std::string& name)
    {
        const std::filesystem::path sleep = std::filesystem::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep";
        const std::filesystem::path copy = folder / name;
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(sleep, copy, std::filesystem::copy_options::overwrite_existing);
        // The copy must be executable by its owner, or the spawn below would fail.
        std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
        const std::string program = copy.string();
        // The sleep is bounded, so a process whose guard never ran its destructor still ends after
        // 300 seconds.
        std::string seconds = "300";
        char* argv[] = {const_cast<char*>(name.c_str()), seconds.data(), nullptr};
        // posix_spawn returns an error number and may leave pid_ unspecified on failure, hence the
        // reset to -1 that started() and the destructor rely on.
        if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, nullptr) != 0)
            pid_ = -1;
    }
    ~StandInProcess()
    {
        // The test for a positive id matters, because kill with -1 would signal every process this
        // user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // Waiting reaps the child, so it is gone from the process table, and not a zombie,
            // once the destructor returns.
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copied guard would kill and wait for the same id twice, and by then the id could belong to
    // another process.
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// The name must match exactly, including case. A failed query also gives false, so only a true
// answer proves that the list could be read.
bool reported(PlatformServices& platform, const std::string& name)
{
    const auto names = platform.running_programs();
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

}  // namespace

TEST(RunningBrowser, AProcessNamedChromeKeepsChromesCacheAndLetsEdgesGo)
{
    FixtureDrive d;
    plant_caches(d);
    d.fake.real_running_programs = true;  // what this system really runs
    // A chrome that already runs would keep the cache from going in the second half, so the test
    // stops here.
    ASSERT_FALSE(reported(d.fake, "chrome")) << "a real chrome runs here";
    {
        // The inner scope sets the lifetime of the process: its closing brace kills and reaps it
        // before the second clean.
        StandInProcess chrome(d.tree.native("bin"), "chrome");
        ASSERT_TRUE(chrome.started());
        // The new process shows its own executable once exec has happened.
        for (int i = 0; i < 500 && !reported(d.fake, "chrome"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait above gives up after 500 rounds of 10 ms, about five seconds, and this
        // assertion then reports the timeout.
        ASSERT_TRUE(reported(d.fake, "chrome"));

        DiskCleaner cleaner(d.fake);
        const CleanResult result = cleaner.clean_browser_cache();
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result->skipped, std::vector<std::string>{"Chrome"});
        EXPECT_TRUE(cleaned(*result, 1, 10));
        EXPECT_TRUE(d.exists(std::string(kChromeCache) + "\\Cache_Data\\data_0"));
        EXPECT_FALSE(d.exists(kEdgeCache));
    }
    // Ended: its cache goes with the next clean.
    EXPECT_FALSE(reported(d.fake, "chrome"));
    DiskCleaner cleaner(d.fake);
    const CleanResult result = cleaner.clean_browser_cache();
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->skipped.empty());
    EXPECT_FALSE(d.exists(kChromeCache));
}
#endif
