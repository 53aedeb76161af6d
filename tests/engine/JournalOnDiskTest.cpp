// The journal against what other processes and other files do to it, on the
// Linux stand-in: cleans running at the same time, and names that are not
// the journal's file.
#ifndef _WIN32

#include "ChildProcess.h"
#include "CleanJournal.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

std::string read_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path a child writes on each of its lines: its own letter, `length` times.
std::string child_path(int child, std::size_t length)
{
    return "C:\\" + std::string(length, static_cast<char>('a' + child));
}

// Starts `children` processes that each open the journal in `folder` at the
// same moment (all wait on one pipe until it closes) and write `lines`
// removals of `length`-character paths. Returns false when one failed.
bool run_cleans_at_once(FakePlatform& platform, const std::string& folder, int children, int lines,
                        std::size_t length)
{
    int go[2];
    if (::pipe(go) != 0)
        return false;
    std::vector<pid_t> pids;
    for (int c = 0; c < children; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(go[1]);
            char byte;
            (void)::read(go[0], &byte, 1);  // returns when the parent closes its end
            auto journal = CleanJournal::open(platform, folder);
            if (!journal)
                ::_exit(2);
            for (int i = 0; i < lines; ++i)
                journal.value()->removed_file(child_path(c, length), 1);
            ::_exit(journal.value()->write_error() ? 3 : 0);
        }
        pids.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    bool all_fine = true;
    for (const pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        all_fine = all_fine && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return all_fine;
}

}  // namespace

// Two cleans (the window and sorvane-cli, two windows) write at the same
// time: no line of one lands inside a line of the other, however long, and
// when the journal is past its limit exactly one of them sets it aside, so
// the record of every clean before them is kept whole in "cleaner.log.1".
TEST(JournalOnDisk, CleansAtOnceNeitherTearLinesNorLoseTheHistory)
{
    constexpr int kChildren = 6;
    constexpr int kLines = 40;
    constexpr std::size_t kLength = 6000;  // far past any buffer a stream keeps
    const std::string history(CleanJournal::kRotateAtBytes + 1, 'h');
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        FixtureDrive drive;
        const std::filesystem::path folder = drive.tree.native(FixtureDrive::kProgramFolder);
        std::ofstream(folder / "cleaner.log", std::ios::binary) << history;

        ASSERT_TRUE(run_cleans_at_once(drive.fake, folder.u8string(), kChildren, kLines, kLength));

        EXPECT_TRUE(read_text(folder / "cleaner.log.1") == history) << "the history was lost or mixed";
        std::map<std::string, int> seen;
        std::istringstream lines(read_text(folder / "cleaner.log"));
        for (std::string line; std::getline(lines, line);)
            ++seen[line];
        std::map<std::string, int> expected;
        for (int c = 0; c < kChildren; ++c)
            expected["[删除] 文件 1 字节 | " + child_path(c, kLength)] = kLines;
        EXPECT_TRUE(seen == expected) << seen.size() << " distinct lines, where every line should be one child's whole";
    }
}

// "cleaner.log" put there as a link (to a victim file, to a device) or as a
// pipe: nothing is followed, written to or waited for; the journal is not
// written and the clean is told so once. The user's own folder is not a way
// round it: such a name is something to tell, not to walk around.
TEST(JournalOnDisk, ANameTakenByALinkOrAPipeIsNeitherFollowedNorWaitedFor)
{
    enum class Kind { LinkToVictim, LinkToDevice, Pipe, PipeWithReader };
    const std::pair<const char*, Kind> cases[] = {
        {"link to a file", Kind::LinkToVictim},
        {"link to a character device", Kind::LinkToDevice},
        {"pipe nobody reads", Kind::Pipe},
        {"pipe someone reads", Kind::PipeWithReader},
    };
    for (const auto& [what, kind] : cases) {
        SCOPED_TRACE(what);
        FixtureDrive drive;
        const std::filesystem::path folder = drive.tree.native(FixtureDrive::kProgramFolder);
        const std::filesystem::path name = folder / "cleaner.log";
        const std::filesystem::path victim = drive.tree.native("victim.txt");
        std::ofstream(victim, std::ios::binary) << "precious\n";
        int reader = -1;
        switch (kind) {
        case Kind::LinkToVictim: std::filesystem::create_symlink(victim, name); break;
        case Kind::LinkToDevice: std::filesystem::create_symlink("/dev/null", name); break;
        case Kind::Pipe: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
        case Kind::PipeWithReader:
            ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
            reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
            break;
        }
        drive.fake.program_folder = folder.u8string();
        const std::filesystem::path own = drive.tree.native("state");
        drive.fake.user_data_folder = own.u8string();

        // In a child that a hung open cannot hold up for good.
        const ChildOutcome outcome = run_in_child(
            [&]() -> std::string {
                ::alarm(20);
                std::vector<std::string> told;
                auto journal =
                    CleanJournal::open_for_clean(drive.fake, [&told](const SysError& e) { told.push_back(e.text()); });
                if (journal) {
                    journal->removed_file("C:\\forged", 1);
                    return "the journal was opened on " + journal->path();
                }
                if (told.size() != 1)
                    return "told " + std::to_string(told.size()) + " times";
                if (told[0].find("not a regular file") == std::string::npos)
                    return "told: " + told[0];
                return {};
            },
            false);
        EXPECT_TRUE(outcome.message.empty()) << outcome.message;
        if (reader >= 0) {
            char buf[64];
            EXPECT_LE(::read(reader, buf, sizeof buf), 0) << "something was written into the pipe";
            ::close(reader);
        }
        EXPECT_EQ(read_text(victim), "precious\n");
        EXPECT_FALSE(std::filesystem::exists(own));
    }
}

#endif
