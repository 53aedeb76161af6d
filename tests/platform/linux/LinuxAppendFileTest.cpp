#include "AppendFile.h"
#include "ChildProcess.h"
#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvane;
using sorvane::testing::ChildOutcome;
using sorvane::testing::FixtureTree;
using sorvane::testing::run_in_child;
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class LinuxAppendFileTest : public ::testing::Test {
protected:
    FixtureTree tree;
    LinuxPlatform p{DriveMap::parse("C=/")};

    std::string folder() const { return tree.native("").string(); }
    std::unique_ptr<AppendFile> open(const std::string& name)
    {
        auto file = p.open_append_file(folder(), name);
        EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().text());
        return file.ok() ? std::move(*file) : nullptr;
    }
};

}  // namespace

TEST_F(LinuxAppendFileTest, AppendsAtTheEndWhoeverWroteLast)
{
    auto a = open("log");
    auto b = open("log");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->append("one\n").ok());
    ASSERT_TRUE(b->append("two\n").ok());
    ASSERT_TRUE(a->append("three\n").ok());
    EXPECT_EQ(read_all(tree.native("log")), "one\ntwo\nthree\n");
    EXPECT_EQ(*a->size(), 14u);
    EXPECT_EQ(a->path(), tree.native("log").string());
}

// Processes that append at once, without any lock, never tear each other's
// lines: each append is one write on an append-only descriptor, and the
// system puts each write whole at the end, however long.
TEST_F(LinuxAppendFileTest, AppendsAtOnceWithoutTearingLongLines)
{
    constexpr int kWriters = 4;
    constexpr int kLines = 1000;
    constexpr std::size_t kLength = 4000;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(go[1]);
            char byte;
            (void)::read(go[0], &byte, 1);  // returns when the parent closes its end: all start together
            auto file = p.open_append_file(folder(), "log");
            if (!file)
                ::_exit(2);
            const std::string line = std::string(kLength, static_cast<char>('a' + w)) + "\n";
            for (int i = 0; i < kLines; ++i)
                if (!(*file)->append(line))
                    ::_exit(3);
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::map<std::string, int> seen;
    std::istringstream lines(read_all(tree.native("log")));
    for (std::string line; std::getline(lines, line);)
        ++seen[line];
    std::map<std::string, int> expected;
    for (int w = 0; w < kWriters; ++w)
        expected[std::string(kLength, static_cast<char>('a' + w))] = kLines;
    EXPECT_TRUE(seen == expected) << seen.size() << " distinct lines, where every line should be one writer's whole";
}

// The lock belongs to the file: one opening holds it, every other waits.
// A rename moves the file away from its name; whoever opened the name
// before sees that, and the next opening gets a new file.
TEST_F(LinuxAppendFileTest, SharesOneLockAndTellsWhenTheNameMovedOn)
{
    auto a = open("log");
    auto b = open("log");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(*a->try_lock());
    EXPECT_FALSE(*b->try_lock());
    a->unlock();
    EXPECT_TRUE(*b->try_lock());
    b->unlock();

    EXPECT_TRUE(*a->still_named());
    ASSERT_TRUE(a->append("old\n").ok());
    ASSERT_TRUE(a->rename_to("log.1").ok());
    EXPECT_EQ(a->path(), tree.native("log.1").string());
    EXPECT_TRUE(*a->still_named());  // under its new name
    EXPECT_FALSE(*b->still_named());  // its name is gone
    auto c = open("log");
    ASSERT_TRUE(c);
    EXPECT_FALSE(*b->still_named());  // its name names another file now
    EXPECT_TRUE(*c->try_lock());      // a new file, a lock of its own
    ASSERT_TRUE(c->append("new\n").ok());
    EXPECT_EQ(read_all(tree.native("log.1")), "old\n");
    EXPECT_EQ(read_all(tree.native("log")), "new\n");
}

// Only a regular file is ever opened: no link is followed (nothing is made
// where a dangling one points), no pipe is waited for, no device or folder
// is written to.
TEST_F(LinuxAppendFileTest, RefusesEverythingButARegularFile)
{
    tree.write_file("victim", 3);
    const std::string victim_before = read_all(tree.native("victim"));
    fs::create_symlink(tree.native("victim"), tree.native("to-victim"));
    fs::create_symlink(tree.native("nowhere"), tree.native("dangling"));
    fs::create_symlink("/dev/null", tree.native("to-device"));
    ASSERT_EQ(::mkfifo(tree.native("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(tree.native("read-pipe").c_str(), 0600), 0);
    const int reader = ::open(tree.native("read-pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    tree.make_dir("folder");
    const bool have_device = ::mknod(tree.native("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    // In a child that a hung open cannot hold up for good.
    const ChildOutcome outcome = run_in_child(
        [&]() -> std::string {
            ::alarm(20);
            std::string failures;
            for (const char* name : {"to-victim", "dangling", "to-device", "pipe", "read-pipe", "folder", "device"}) {
                if (std::string(name) == "device" && !have_device)
                    continue;
                const auto file = p.open_append_file(folder(), name);
                if (file.ok())
                    failures += std::string(name) + " was opened; ";
                else if (file.error().message.find("not a regular file") == std::string::npos ||
                         file.error().permission_denied)
                    failures += std::string(name) + ": " + file.error().text() + "; ";
            }
            return failures;
        },
        false);
    EXPECT_TRUE(outcome.message.empty()) << outcome.message;
    EXPECT_EQ(read_all(tree.native("victim")), victim_before);
    EXPECT_FALSE(fs::exists(tree.native("nowhere")));
    char buf[8];
    EXPECT_LE(::read(reader, buf, sizeof buf), 0);
    ::close(reader);
}

// A read-only drive takes no file, as a folder without permission does: the
// journal then goes to the user's own folder.
TEST_F(LinuxAppendFileTest, AReadOnlyMountRefusesLikeAFolderWithoutPermission)
{
    tree.make_dir("ro");
    const std::string ro = tree.native("ro").string();
    const ChildOutcome outcome = run_in_child(
        [&]() -> std::string {
            if (::mount("tmpfs", ro.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
                return std::string("cannot mount: ") + std::strerror(errno);
            const auto file = p.open_append_file(ro, "log");
            if (file.ok())
                return "opened on a read-only mount";
            return file.error().permission_denied ? "" : "not a permission failure: " + file.error().text();
        },
        true);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_TRUE(outcome.message.empty()) << outcome.message;
}

TEST_F(LinuxAppendFileTest, TheUsersOwnFolderFollowsTheXdgRules)
{
    struct Case {
        const char* state;
        const char* home;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/data/state", "/home/me", "/data/state/sorvane"},
        {"relative/state", "/home/me", "/home/me/.local/state/sorvane"},  // only an absolute one counts
        {"", "/home/me", "/home/me/.local/state/sorvane"},
        {nullptr, "/home/me", "/home/me/.local/state/sorvane"},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        ScopedEnv state("XDG_STATE_HOME", c.state);
        ScopedEnv home("HOME", c.home);
        const auto folder = p.user_data_directory();
        if (c.expected) {
            ASSERT_TRUE(folder.ok()) << folder.error().text();
            EXPECT_EQ(*folder, *c.expected);
        } else {
            EXPECT_FALSE(folder.ok());
        }
    }
}

TEST_F(LinuxAppendFileTest, MakesMissingFoldersForTheUserOnly)
{
    const fs::path deep = tree.native("a/b/c");
    ASSERT_TRUE(p.create_directories(deep.string()).ok());
    ASSERT_TRUE(fs::is_directory(deep));
    struct stat st {};
    ASSERT_EQ(::stat(tree.native("a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(p.create_directories(deep.string()).ok());  // there already

    tree.write_file("file", 1);
    EXPECT_FALSE(p.create_directories(tree.native("file/below").string()).ok());
    EXPECT_FALSE(p.create_directories(tree.native("file").string()).ok());
}
