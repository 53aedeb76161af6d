/*
 * Checks, on Linux alone, that scans and cleans stop at folders bind-mounted into the places they
 * empty. The files and the empty mount targets are created first; the body given to run_in_child
 * then mounts the user's folders onto those targets, scans, cleans and looks at what remains.
 * Problems are collected as text and returned, and an empty message means success.
 */
#ifdef __linux__

#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr const char* kUserTemp = "C:\\Users\\me\\AppData\\Local\\Temp";
constexpr const char* kChromeCache = "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache";

// Bind-mounts `from` onto `onto`: the failure as text, or nothing.
std::string bind_mount(const std::string& from, const std::string& onto)
{
    // MS_BIND makes an existing folder visible at a second place, so the file system type and data
    // arguments are not used and stay null.
    if (::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return "bind mount of " + from + " onto " + onto + " failed: " + std::strerror(errno) + "\n";
    return {};
}

}  // namespace

// Folders of the user's bound into the temp folders and the browser cache
// (bind mounts of the same file system): the scans do not count them and the
// cleans leave them whole, while everything else there goes.
TEST(MountPointClean, TempAndBrowserCacheCleansLeaveABoundFolderWhole)
{
    FixtureDrive d;
    d.fake.set_env("TEMP", std::string(kUserTemp));
    d.file("C:\\Users\\me\\Documents\\thesis.doc", 1000);
    d.file("C:\\Users\\me\\Documents\\chapters\\one.doc", 100);
    d.file("C:\\Users\\me\\Pictures\\holiday.jpg", 2000);
    d.file("C:\\Windows\\Temp\\old.tmp", 10);
    // A mount needs an existing folder to go onto, so the three targets are made as empty folders.
    d.dir("C:\\Windows\\Temp\\work\\Documents");
    d.file(std::string(kUserTemp) + "\\a.tmp", 5);
    d.dir(std::string(kUserTemp) + "\\Pictures");
    d.file(std::string(kChromeCache) + "\\index", 1);
    d.dir(std::string(kChromeCache) + "\\Cache_Data\\Documents");

    const auto outcome = run_in_child([&]() -> std::string {
        std::string failures;
        failures += bind_mount(d.native("C:\\Users\\me\\Documents"), d.native("C:\\Windows\\Temp\\work\\Documents"));
        failures += bind_mount(d.native("C:\\Users\\me\\Pictures"), d.native(std::string(kUserTemp) + "\\Pictures"));
        failures += bind_mount(d.native("C:\\Users\\me\\Documents"),
                               d.native(std::string(kChromeCache) + "\\Cache_Data\\Documents"));
        // Stops before any clean: without the mounts the targets are plain empty folders, and the
        // checks would prove nothing.
        if (!failures.empty())
            return failures;

        DiskCleaner cleaner(d.fake);
        const ScanResult temp = cleaner.scan_category("temp", "C:\\");
        // Just old.tmp and a.tmp, 10 + 5 bytes. Following the mounts would add three files and
        // 3100 bytes.
        if (!measured(temp, 2, 15))
            failures += std::string("temp scan: ") + measured(temp, 2, 15).message() + "\n";
        const ScanResult cache = cleaner.scan_category("browser_cache", "C:\\");
        // The index file alone; Documents, bound two levels down, would add 1100 bytes.
        if (!measured(cache, 1, 1))
            failures += std::string("cache scan: ") + measured(cache, 1, 1).message() + "\n";

        ::testing::internal::CaptureStdout();
        // The output is captured and dropped, and the return values are ignored; the files on the
        // drive decide the result.
        cleaner.clean_temp_files();
        cleaner.clean_category("browser_cache");
        ::testing::internal::GetCapturedStdout();

        // Checked at their own location: a bind mount shows the same files, so a deletion made
        // through it would be seen here.
        for (const char* kept : {"C:\\Users\\me\\Documents\\thesis.doc", "C:\\Users\\me\\Documents\\chapters\\one.doc",
                                 "C:\\Users\\me\\Pictures\\holiday.jpg"}) {
            if (!d.exists(kept))
                failures += std::string("removed: ") + kept + "\n";
        }
        // The cleans did run: what really was temporary is gone.
        for (const std::string gone : {std::string("C:\\Windows\\Temp\\old.tmp"), std::string(kUserTemp) + "\\a.tmp",
                                       std::string(kChromeCache) + "\\index"}) {
            if (d.exists(gone))
                failures += "not removed: " + gone + "\n";
        }
        return failures;
    }, true);
    // Tested before the message is compared, because a skipped run puts its reason in that same
    // field.
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

#endif
