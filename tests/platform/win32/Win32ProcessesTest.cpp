/*
 * Follows one process through the platform's list of running programs: absent before it starts,
 * present while it exists, absent again once it has ended. The test copies its own executable into
 * the temp folder under a name built from its process id, starts the copy suspended and takes a
 * snapshot at each stage. The copy is terminated and its handles are closed before the second
 * snapshot is judged, so a failed check there leaves no suspended process behind.
 */
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;

namespace {

bool listed(const std::vector<std::string>& names, const std::string& name)
{
    // A length of -1 has the call read up to the terminating null, and TRUE ignores case by
    // ordinal rules, not by those of a locale.
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return CompareStringOrdinal(wide(n).c_str(), -1, wide(name).c_str(), -1, TRUE) == CSTR_EQUAL;
    });
}

}  // namespace

TEST(Win32Processes, ASnapshotFindsAProgramStartedForTheTestByItsFileName)
{
    // A copy of this very program under a name nothing else has, started
    // suspended: it exists as a process without running any of its code.
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::string name = "sorvane-stand-in-" + std::to_string(GetCurrentProcessId()) + ".exe";
    const std::wstring copy = std::wstring(temp) + wide(name);
    ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE)) << GetLastError();

    Win32Platform platform;
    const auto before = platform.running_programs();
    ASSERT_TRUE(before.ok()) << before.error().text();
    EXPECT_FALSE(listed(*before, name));
    // This test program runs in this session too.
    EXPECT_TRUE(listed(*before, "platform_tests.exe"));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence a modifiable string; the quotes hold a
    // temp path with spaces together.
    std::wstring command = L"\"" + copy + L"\" --gtest_list_tests";
    ASSERT_TRUE(CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                               nullptr, &startup, &process))
        << GetLastError();

    const auto during = platform.running_programs();
    TerminateProcess(process.hProcess, 0);
    // TerminateProcess returns before the process is gone; without this wait the last snapshot
    // could still find it.
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(during.ok()) << during.error().text();
    EXPECT_TRUE(listed(*during, name));
    // Compared without case, as Windows names files.
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    EXPECT_TRUE(listed(*during, upper));

    const auto after = platform.running_programs();
    ASSERT_TRUE(after.ok());
    EXPECT_FALSE(listed(*after, name));
    DeleteFileW(copy.c_str());
}
