/*
 * Starts a renamed copy of the system's sleep program and checks that running_programs lists it by
 * the name of its executable file while it runs, not by its argv[0], and no longer once it has
 * ended.
 */
#include "FixtureTree.h"
#include "LinuxPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sorvane;
namespace fs = std::filesystem;

namespace {

// A failed query returns false but also records a test failure, so the checks that expect a
// program to be absent cannot pass by accident.
bool listed(LinuxPlatform& platform, const std::string& name)
{
    const auto names = platform.running_programs();
    EXPECT_TRUE(names.ok());
    return names && std::find(names->begin(), names->end(), name) != names->end();
}

}  // namespace

TEST(LinuxProcesses, AProgramIsNamedByItsExecutablesFileName)
{
    sorvane::testing::FixtureTree tree;
    tree.make_dir("bin");
    const fs::path sleep = fs::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep";
    // A name that says nothing about the program's arguments or its own name
    // for itself: only the executable file counts.
    const std::string name = "stand-in " + std::to_string(::getpid());
    const fs::path copy = tree.native("bin") / name;
    // A copy and not a link, because the kernel reports the file a link leads to, and the name
    // would be that of the original.
    fs::copy_file(sleep, copy);
    fs::permissions(copy, fs::perms::owner_all);

    LinuxPlatform platform(DriveMap::parse("C=/"));
    EXPECT_FALSE(listed(platform, name));
    EXPECT_TRUE(listed(platform, fs::read_symlink("/proc/self/exe").filename().string()));  // this test itself

    std::string arg0 = "argv-zero-differs", seconds = "300";
    char* argv[] = {arg0.data(), seconds.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, copy.c_str(), nullptr, nullptr, argv, nullptr), 0);
    // Polls for up to about 5 seconds, 500 rounds of 10 ms, and stops as soon as the name appears.
    for (int i = 0; i < 500 && !listed(platform, name); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Both answers are stored and checked only after the child has been killed and reaped.
    const bool seen = listed(platform, name);
    const bool by_arg0 = listed(platform, arg0);
    kill(pid, SIGKILL);
    // Waits for the child to be gone, so the last listing cannot catch it still ending.
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(by_arg0);
    EXPECT_FALSE(listed(platform, name));
}
