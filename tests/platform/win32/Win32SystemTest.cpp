/*
 * Runs the Windows platform's system queries against the real machine and compares the answers
 * with direct Win32 calls or with rules on their form. The list of drive roots does double duty:
 * it is checked itself, and it is searched for a letter with no drive, which the failure cases
 * then use. One test leaves the machine out and feeds made-up volume figures to the disk space
 * arithmetic. Environment variables, the working directory and the DPI awareness belong to the
 * whole process, so variables are changed through scoped guards and the working directory is put
 * back by hand.
 */
#include "FixtureTree.h"
#include "Win32DiskSpace.h"
#include "Win32FixtureOps.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>
#include <shlobj.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

namespace {

// Accepts "C:\" but not "c:\", "C:" or "C:\Windows". The length is tested first, so the indexing
// after it stays in range.
bool is_root_form(const std::string& r)
{
    return r.size() == 3 && r[0] >= 'A' && r[0] <= 'Z' && r[1] == ':' && r[2] == '\\';
}

// A drive letter that the system does not have.
std::string missing_root(const std::vector<std::string>& roots)
{
    // Goes down from Z and stops at D, so A, B and C are not offered. With "Z:\" listed and Y
    // free, the result is "Y:\". The match is by exact text, so it relies on roots being listed as
    // uppercase letter, colon and backslash.
    for (char letter = 'Z'; letter >= 'D'; --letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            return root;
    }
    // Empty means that every letter from D to Z is taken; it is not a root.
    return {};
}

}  // namespace

TEST(Win32System, DriveRootsComeInLetterOrderAndExist)
{
    Win32Platform p;
    EXPECT_TRUE(p.drive_enumeration_available());
    const auto roots = p.list_drive_roots();
    ASSERT_TRUE(roots.ok()) << roots.error().text();
    ASSERT_FALSE(roots->empty());
    for (const std::string& r : *roots)
        EXPECT_TRUE(is_root_form(r)) << r;
    // Roots of this form differ in their letter alone, so plain string order is letter order.
    EXPECT_TRUE(std::is_sorted(roots->begin(), roots->end()));
    EXPECT_NE(std::find(roots->begin(), roots->end(), "C:\\"), roots->end());
    if (running_under_wine()) {
        // Wine maps C: to its prefix and Z: to the host's root.
        EXPECT_NE(std::find(roots->begin(), roots->end(), "Z:\\"), roots->end());
        EXPECT_TRUE(p.drive_exists("Z:\\"));
    }
    // The list holds one spelling of a root, but the query must also take it without the backslash
    // or in lower case.
    EXPECT_TRUE(p.drive_exists("C:\\"));
    EXPECT_TRUE(p.drive_exists("C:"));
    EXPECT_TRUE(p.drive_exists("c:\\"));
    const std::string missing = missing_root(*roots);
    ASSERT_FALSE(missing.empty());
    EXPECT_FALSE(p.drive_exists(missing)) << missing;
    // "C:\Windows" lies on a drive that exists, so a check of the first characters alone would
    // wrongly accept it.
    for (const char* junk : {"", "C", "C:\\Windows", "1:\\", "CC:\\"})
        EXPECT_FALSE(p.drive_exists(junk)) << junk;
}

TEST(Win32System, DiskUsageOfADriveAndOfNone)
{
    Win32Platform p;
    for (const char* root : {"C:\\", "C:"}) {
        const auto usage = p.query_disk_usage(root);
        ASSERT_TRUE(usage.ok()) << usage.error().text();
        EXPECT_GT(usage->total, 0u);
        EXPECT_LE(usage->free, usage->total);
        // Exact equality can hold on a busy disk because all three figures come from one result.
        EXPECT_EQ(usage->used, usage->total - usage->free);
    }
    const auto roots = p.list_drive_roots();
    ASSERT_TRUE(roots.ok());
    const std::string missing = missing_root(*roots);
    const auto none = p.query_disk_usage(missing);
    ASSERT_FALSE(none.ok());
    // The error must name the root just as it was passed in.
    EXPECT_EQ(none.error().path, missing);
    EXPECT_NE(none.error().code, 0);
    EXPECT_FALSE(none.error().message.empty());
}

// The dashboard shows the volume: its own size and free space, not what a
// disk quota leaves the caller.
TEST(Win32System, DiskUsageIsTheVolumesNotTheCallersQuota)
{
    using sorvane::win32::DiskSpaceInformation;
    using sorvane::win32::Win32DiskSpace;
    struct Case {
        const char* name;
        DiskSpaceInformation info;
        std::uint64_t total, free, used;
    };
    // The caller's figures differ from the volume's, so a mix-up shows. A unit is 8 * 512 = 4096
    // bytes: the total must be 1000 * 4096 = 4096000, where the caller's 250 units would give
    // 1024000.
    DiskSpaceInformation quota{};
    quota.ActualTotalAllocationUnits = 1000;
    quota.ActualAvailableAllocationUnits = 600;
    quota.CallerTotalAllocationUnits = 250;
    quota.CallerAvailableAllocationUnits = 50;
    quota.UsedAllocationUnits = 400;
    quota.SectorsPerAllocationUnit = 8;
    quota.BytesPerSector = 512;
    // The copy keeps UsedAllocationUnits at 400 while 1000000000 used units are expected, so the
    // used size has to come from total less free, not from that field. The total, 16384000000000
    // bytes, needs 64-bit multiplication.
    DiskSpaceInformation large = quota;
    large.ActualTotalAllocationUnits = 4000000000ULL;  // 16 TB in 4 KiB units: beyond 32 bits
    large.ActualAvailableAllocationUnits = 3000000000ULL;
    const Case cases[] = {
        {"under a quota", quota, 1000 * 4096ULL, 600 * 4096ULL, 400 * 4096ULL},
        {"a volume beyond 32-bit counts", large, 4000000000ULL * 4096, 3000000000ULL * 4096,
         1000000000ULL * 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DiskUsage usage = Win32DiskSpace::usage_of(c.info);
        EXPECT_EQ(usage.total, c.total);
        EXPECT_EQ(usage.free, c.free);
        EXPECT_EQ(usage.used, c.used);
    }
}

TEST(Win32System, ElevationAndDpiAwareness)
{
    Win32Platform p;
    const auto elevated = p.is_elevated();
    ASSERT_TRUE(elevated.ok());
    // IsUserAnAdmin returns a BOOL; the comparison with FALSE makes it a bool that can be matched
    // with the platform's answer.
    EXPECT_EQ(*elevated, IsUserAnAdmin() != FALSE);
    if (running_under_wine()) {
        EXPECT_TRUE(*elevated);  // Wine reports every user as an administrator
    }

    // The awareness can be set once per process; the second call is refused
    // with E_ACCESSDENIED (under Wine already the first one is).
    p.set_dpi_awareness();
    // The first result goes unchecked because it differs between systems; this one must be a
    // refusal on both.
    const Status again = p.set_dpi_awareness();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, static_cast<int>(E_ACCESSDENIED));
    EXPECT_TRUE(again.error().permission_denied);
    EXPECT_FALSE(again.error().message.empty());
}

TEST(Win32System, EnvironmentVariablesAsUsableValues)
{
    Win32Platform p;
    struct Case {
        std::optional<std::wstring> value;
        std::optional<std::string> expected;
    };
    // U+1F600 takes two wchar_t units but is one four-byte character in UTF-8, so the conversion
    // must join the pair.
    const Case cases[] = {
        {std::wstring(L"C:\\Temp"), std::string("C:\\Temp")},
        {std::wstring(L"C:\\\u7528\u6237\\\U0001F600"), std::string("C:\\\u7528\u6237\\\U0001F600")},
        {std::wstring(L""), std::nullopt},  // empty counts as unset
        {std::nullopt, std::nullopt},
        {std::wstring(300, L'x'), std::string(300, 'x')},  // longer than the first buffer
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the variable is put back before the next value is set.
        ScopedWideEnv env(L"SORVANE_TEST_VARIABLE", c.value);
        EXPECT_EQ(p.environment_variable("SORVANE_TEST_VARIABLE"), c.expected);
    }
    // Here the name is outside ASCII too, so it must be converted for the lookup just as the value
    // is for the result.
    ScopedWideEnv name(L"SORVANE_\u540d\u5b57", std::wstring(L"v"));
    EXPECT_EQ(p.environment_variable("SORVANE_\u540d\u5b57").value_or("<unset>"), "v");
}

TEST(Win32System, HomeIsUserProfileElseTheProfileFolder)
{
    Win32Platform p;
    {
        ScopedWideEnv profile(L"USERPROFILE", std::wstring(L"D:\\Users\\\u5f20\u4e09"));
        EXPECT_EQ(p.home_directory().value_or("<none>"), "D:\\Users\\\u5f20\u4e09");
    }
    // The guard above has ended and restored the variable; removing it now forces the fallback,
    // whose result must be a real folder.
    ScopedWideEnv profile(L"USERPROFILE", std::nullopt);
    const auto home = p.home_directory();
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(home->size() >= 3 && (*home)[1] == ':' && (*home)[2] == '\\') << *home;
    const auto info = p.file_info(*home);
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->type, EntryType::Directory);
}

TEST(Win32System, TemporaryFolderHasNoTrailingBackslashExceptAtARoot)
{
    Win32Platform p;
    const std::string temp = p.system_temp_directory();
    wchar_t buf[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    ASSERT_GT(n, 0u);
    // GetTempPathW ends its path with a backslash, so adding one to the platform's answer must
    // give the same text.
    EXPECT_EQ(temp + "\\", utf8(std::wstring(buf, n)));
    ASSERT_FALSE(temp.empty());
    EXPECT_NE(temp.back(), '\\');
    ASSERT_TRUE(p.file_info(temp).ok());
    EXPECT_EQ(p.file_info(temp)->type, EntryType::Directory);

    // GetTempPathW looks at TMP first. At a root the backslash has to stay, since "C:" alone means
    // the current folder on that drive.
    ScopedWideEnv tmp(L"TMP", std::wstring(L"C:\\"));
    EXPECT_EQ(p.system_temp_directory(), "C:\\");
}

TEST(Win32System, ExecutableAndWorkingDirectory)
{
    Win32Platform p;
    const auto dir = p.executable_directory();
    ASSERT_TRUE(dir.ok()) << dir.error().text();
    // Finding the test program itself in the folder shows that it is the executable's own, so the
    // name here must match the built binary.
    const auto exe = p.file_info(*dir + "\\platform_tests.exe");
    ASSERT_TRUE(exe.ok()) << *dir;
    EXPECT_EQ(exe->type, EntryType::File);

    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    FixtureTree tree;
    tree.make_dir("\u5de5\u4f5c");
    EXPECT_TRUE(p.set_working_directory(tree.windows_path("\u5de5\u4f5c")).ok());
    wchar_t now[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, now);
    EXPECT_EQ(utf8(std::wstring(now, n)), tree.windows_path("\u5de5\u4f5c"));
    const Status missing = p.set_working_directory(tree.windows_path("missing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().path, tree.windows_path("missing"));
    // Must come before tree goes out of scope, because Windows does not remove a folder that is a
    // process's current directory.
    SetCurrentDirectoryW(old);
}

TEST(Win32System, OpeningAMissingFileWithItsApplicationFails)
{
    Win32Platform p;
    FixtureTree tree;
    // The file is never created; an existing one could start a real application.
    const Status s = p.open_with_default_app(tree.windows_path("cleaner.log"));
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().path, tree.windows_path("cleaner.log"));
    EXPECT_NE(s.error().code, 0);
}

// What a folder picker gives ("C:/Users/me"), in the system's own separators.
TEST(Win32System, AFolderOfTheHostIsNamedOnItsDrive)
{
    Win32Platform p;
    const struct {
        const char* picked;
        const char* windows;  // nullptr: on no drive
    } cases[] = {
        {"C:/Users/me", "C:\\Users\\me"}, {"c:/", "C:\\"},           {"D:", "D:\\"},
        {"C:\\a\\b\\", "C:\\a\\b"}, {"//server/share", nullptr}, {"relative/x", nullptr},
        {"C:relative", nullptr},
    };
    // "D:" gains a backslash to become a root, while "C:\a\b\" loses its last one. "C:relative"
    // has a drive letter but depends on that drive's current folder, so it has no answer.
    for (const auto& c : cases) {
        const auto got = p.windows_path_of(c.picked);
        // The "?" stands in for a missing answer, so that case fails as a plain mismatch instead
        // of reading an empty optional.
        if (c.windows)
            EXPECT_EQ(got.value_or("?"), c.windows) << c.picked;
        else
            EXPECT_FALSE(got) << c.picked;
    }
}
