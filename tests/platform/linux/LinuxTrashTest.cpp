#include "ChildProcess.h"
#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;
using sorvane::testing::ChildOutcome;
using sorvane::testing::FixtureTree;
using sorvane::testing::run_in_child;
namespace fs = std::filesystem;

namespace {

const std::string kUid = std::to_string(::getuid());

void trash_file(FixtureTree& tree, const std::string& bin, const std::string& name, std::uint64_t size)
{
    tree.write_file(bin + "/files/" + name, size);
    tree.make_dir(bin + "/info");
    std::ofstream(tree.native(bin + "/info/" + name + ".trashinfo")) << "[Trash Info]\nPath=/x\n";
    ASSERT_TRUE(tree.exists(bin + "/info/" + name + ".trashinfo"));
}

std::vector<std::string> item_paths(const RecycleBinListing& listing)
{
    std::vector<std::string> out;
    for (const RecycleBinItem& item : listing.items)
        out.push_back(item.path);
    std::sort(out.begin(), out.end());
    return out;
}

void expect_outcome(const ChildOutcome& outcome)
{
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}

}  // namespace

// A shared <drive>/.Trash counts only as a real folder with the sticky bit,
// and its <uid> folder only when that is no link; <drive>/.Trash-<uid>
// always counts. A bin that does not count is neither listed nor emptied.
TEST(LinuxTrash, ASharedTrashCountsOnlyAsARealStickyFolder)
{
    struct Case {
        const char* name;
        bool counts;
        void (*lay_out)(FixtureTree&);  // lays out c/.Trash, its <uid> bin holding "shared.bin"
    };
    const Case cases[] = {
        {"a real folder with the sticky bit", true,
         [](FixtureTree& t) {
             trash_file(t, "c/.Trash/" + kUid, "shared.bin", 5);
             fs::permissions(t.native("c/.Trash"), fs::perms::all | fs::perms::sticky_bit);
         }},
        {"a real folder without the sticky bit", false,
         [](FixtureTree& t) {
             trash_file(t, "c/.Trash/" + kUid, "shared.bin", 5);
             fs::permissions(t.native("c/.Trash"), fs::perms::all);
         }},
        {"a link to a sticky folder", false,
         [](FixtureTree& t) {
             trash_file(t, "outside/" + kUid, "shared.bin", 5);
             fs::permissions(t.native("outside"), fs::perms::all | fs::perms::sticky_bit);
             fs::create_directory_symlink(t.native("outside"), t.native("c/.Trash"));
         }},
        {"a sticky folder whose <uid> bin is a link", false,
         [](FixtureTree& t) {
             trash_file(t, "outside/" + kUid, "shared.bin", 5);
             t.make_dir("c/.Trash");
             fs::permissions(t.native("c/.Trash"), fs::perms::all | fs::perms::sticky_bit);
             fs::create_directory_symlink(t.native("outside/" + kUid), t.native("c/.Trash/" + kUid));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureTree tree;
        ScopedDataHome home(tree.native("xdg"));
        trash_file(tree, "c/.Trash-" + kUid, "own.bin", 3);
        c.lay_out(tree);
        LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));

        const std::string own = "C:\\.Trash-" + kUid + "\\files\\own.bin";
        const std::string shared = "C:\\.Trash\\" + kUid + "\\files\\shared.bin";
        const auto listed = p.list_recycle_bin();
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(item_paths(*listed), c.counts ? (std::vector<std::string>{own, shared}) : std::vector<std::string>{own});

        const auto emptied = p.empty_recycle_bin(nullptr);
        ASSERT_TRUE(emptied.ok());
        EXPECT_EQ(emptied->removed, c.counts ? 2 : 1);
        EXPECT_EQ(emptied->removed_bytes, c.counts ? 8u : 3u);
        EXPECT_FALSE(tree.exists("c/.Trash-" + kUid + "/files/own.bin"));
        if (!c.counts) {
            const bool outside = tree.exists("outside/" + kUid + "/files/shared.bin");
            EXPECT_TRUE(outside || tree.exists("c/.Trash/" + kUid + "/files/shared.bin"));
        }
    }
}

// The folders a search for the user's files leaves out: the home trash and,
// at each drive root, the shared ".Trash" and every user's ".Trash-<uid>",
// in Windows form; nothing that merely looks like one.
TEST(LinuxTrash, TheBinFoldersOfEveryUserOnEveryDrive)
{
    FixtureTree tree;
    tree.make_dir("c/home/me/.local/share");
    ScopedDataHome home(tree.native("c/home/me/.local/share"));
    tree.make_dir("d/.Trash-4242/files");
    tree.make_dir("d/.Trash-abc");
    tree.make_dir("d/.Trash-");
    tree.make_dir("d/Trash-77");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string() + ";D=" + tree.native("d").string()));

    std::vector<std::string> folders = p.recycle_bin_folders();
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> expected = {
        "C:\\home\\me\\.local\\share\\Trash", "C:\\.Trash", "C:\\.Trash-" + kUid,
        "D:\\.Trash",                        "D:\\.Trash-" + kUid, "D:\\.Trash-4242",
    };
    if (kUid == "4242")
        expected.pop_back();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folders, expected);
}

// One bin whose files/ is a plain file, another whose files/ is a link to a
// folder elsewhere: each is unknown on its own, the bins before and after
// them are still listed and emptied, and nothing behind the link is touched.
TEST(LinuxTrash, OneUnreadableBinLeavesTheOthersCounted)
{
    FixtureTree tree;
    ScopedDataHome home(tree.native("xdg"));
    trash_file(tree, "xdg/Trash", "report.pdf", 3000);
    tree.write_file("c/.Trash-" + kUid + "/files", 10);  // a plain file where the folder should be
    trash_file(tree, "outside", "precious", 700);
    tree.make_dir("d/.Trash-" + kUid);
    fs::create_directory_symlink(tree.native("outside/files"), tree.native("d/.Trash-" + kUid + "/files"));
    trash_file(tree, "e/.Trash-" + kUid, "movie.mkv", 7000);
    const std::string c = tree.native("c").string();
    const std::string d = tree.native("d").string();
    const std::string e = tree.native("e").string();
    LinuxPlatform p(DriveMap::parse("C=" + c + ";D=" + d + ";E=" + e));

    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok());
    // A bin on a drive gives its items' places in Windows form; one on no drive, its own.
    EXPECT_EQ(item_paths(*listed), (std::vector<std::string>{tree.native("xdg/Trash/files/report.pdf").string(),
                                                             "E:\\.Trash-" + kUid + "\\files\\movie.mkv"}));
    ASSERT_EQ(listed->unreadable.size(), 2u);
    EXPECT_EQ(listed->unreadable[0].path, c + "/.Trash-" + kUid + "/files");
    EXPECT_EQ(listed->unreadable[1].path, d + "/.Trash-" + kUid + "/files");

    const auto emptied = p.empty_recycle_bin(nullptr);
    ASSERT_TRUE(emptied.ok());
    EXPECT_EQ(emptied->removed, 2);
    EXPECT_EQ(emptied->removed_bytes, 3000u + 7000u);
    EXPECT_EQ(emptied->failed, 2);
    ASSERT_TRUE(emptied->error.has_value());
    EXPECT_EQ(emptied->error->path, c + "/.Trash-" + kUid + "/files");
    for (const char* gone : {"xdg/Trash/files/report.pdf", "xdg/Trash/info/report.pdf.trashinfo"})
        EXPECT_FALSE(tree.exists(gone)) << gone;
    EXPECT_FALSE(tree.exists("e/.Trash-" + kUid + "/info/movie.mkv.trashinfo"));
    EXPECT_TRUE(tree.exists("outside/files/precious"));
    EXPECT_TRUE(tree.exists("outside/info/precious.trashinfo"));
}

// Mounted inside a trashed folder: another file system, and a bind mount of
// a folder of the same file system. Neither is counted, entered or emptied;
// the item that holds them stays (it cannot go while they are mounted) and
// counts as failed, while the rest of the bin goes.
TEST(LinuxTrash, BinWalksNeverEnterAMountPoint)
{
    FixtureTree tree;
    ScopedDataHome home(tree.native("xdg"));
    const std::string files = "xdg/Trash/files";
    tree.write_file(files + "/project/a.bin", 100);
    tree.make_dir(files + "/project/other-fs");
    tree.make_dir(files + "/project/deeper/bound");
    tree.write_file("documents/letter.txt", 700);
    trash_file(tree, "xdg/Trash", "plain.bin", 40);
    const auto outcome = run_in_child(
        [&]() -> std::string {
            if (::mount("none", tree.native(files + "/project/other-fs").c_str(), "tmpfs", 0, nullptr) != 0)
                return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            tree.write_file(files + "/project/other-fs/big.bin", 5000);
            if (::mount(tree.native("documents").c_str(), tree.native(files + "/project/deeper/bound").c_str(), nullptr,
                        MS_BIND, nullptr) != 0)
                return std::string("cannot bind-mount: ") + std::strerror(errno);
            LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
            std::string failures;
            const auto listed = p.list_recycle_bin();
            for (const RecycleBinItem& item : listed->items) {
                const bool project = item.path.size() >= 8 && item.path.compare(item.path.size() - 8, 8, "/project") == 0;
                if (project && item.size != std::optional<std::uint64_t>(100))
                    failures += "the project was measured as " + std::to_string(item.size.value_or(0)) + " bytes; ";
            }
            const auto emptied = p.empty_recycle_bin(nullptr);
            if (emptied->removed != 1 || emptied->removed_bytes != 40 || emptied->failed != 1 || !emptied->error)
                failures += "emptying reported " + std::to_string(emptied->removed) + " removed (" +
                            std::to_string(emptied->removed_bytes) + " bytes), " + std::to_string(emptied->failed) +
                            " failed; ";
            for (const char* kept : {"/project/other-fs/big.bin", "/project/deeper/bound/letter.txt"}) {
                if (!tree.exists(files + kept))
                    failures += std::string(kept) + " was removed; ";
            }
            if (tree.exists(files + "/project/a.bin") || tree.exists(files + "/plain.bin"))
                failures += "what could go stayed; ";
            ::umount2(tree.native(files + "/project/other-fs").c_str(), MNT_DETACH);
            ::umount2(tree.native(files + "/project/deeper/bound").c_str(), MNT_DETACH);
            return failures;
        },
        true);
    expect_outcome(outcome);
    EXPECT_TRUE(tree.exists("documents/letter.txt"));
}

namespace {

// Makes a chain of `depth` folders with long names below `top`, ending in a
// file, through descriptors (its path is far beyond PATH_MAX).
bool make_deep_chain(const fs::path& top, int depth, const std::string& name)
{
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth && fd >= 0; ++i) {
        const int next = (::mkdirat(fd, name.c_str(), 0755) == 0)
                             ? ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "leaf.bin", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool ok = file >= 0 && ::write(file, "12345", 5) == 5;
    if (file >= 0)
        ::close(file);
    ::close(fd);
    return ok;
}

std::uint64_t address_space_in_use()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 7, "VmSize:") == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    return 0;
}

}  // namespace

// A folder in memory where the system offers one (creating and removing
// thousands of folders on a disk takes seconds), else in the fixture tree.
class FastScratch {
public:
    explicit FastScratch(const FixtureTree& fallback)
    {
        char pattern[] = "/dev/shm/sorvane-test-XXXXXX";
        if (::mkdtemp(pattern))
            own_ = root_ = pattern;
        else
            root_ = fallback.native("fast");
        fs::create_directories(root_);
    }
    ~FastScratch()
    {
        std::error_code ignored;
        if (!own_.empty())
            fs::remove_all(own_, ignored);
    }
    FastScratch(const FastScratch&) = delete;
    FastScratch& operator=(const FastScratch&) = delete;
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
    fs::path own_;
};

// A trashed folder 2,000 levels deep with 200-character names: its path is
// 400 KB long, so a walk that keeps a copy of the whole path per level
// needs about 400 MB. Measured and emptied under a limit of 64 MB more than
// the process already uses, it must still go, and be measured right.
TEST(LinuxTrash, ADeepFolderIsMeasuredAndEmptiedInMemoryLinearInItsDepth)
{
    FixtureTree tree;
    FastScratch scratch(tree);
    ScopedDataHome home(scratch.root());
    const fs::path deep = scratch.root() / "Trash/files/deep";
    fs::create_directories(deep);
    ASSERT_TRUE(make_deep_chain(deep, 2000, std::string(200, 'd')));
    const auto outcome = run_in_child(
        [&]() -> std::string {
            const rlimit limit{address_space_in_use() + (64u << 20), RLIM_INFINITY};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                return std::string("setrlimit: ") + std::strerror(errno);
            LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
            std::string failures;
            const auto listed = p.list_recycle_bin();
            if (listed->items.size() != 1 || listed->items[0].size != std::optional<std::uint64_t>(5))
                failures += "the deep folder was not measured as 5 bytes; ";
            const auto emptied = p.empty_recycle_bin(nullptr);
            if (emptied->removed != 1 || emptied->failed != 0)
                failures += "emptying reported " + std::to_string(emptied->removed) + " removed, " +
                            std::to_string(emptied->failed) + " failed" +
                            (emptied->error ? ": " + emptied->error->message : std::string()) + "; ";
            return failures;
        },
        false);
    expect_outcome(outcome);
    EXPECT_FALSE(fs::exists(deep));
}

// Only the items the caller lets go are removed; the others stay whole,
// with their .trashinfo, and count as kept. The filter sees each item's
// place in the bin and its original place, in Windows form.
TEST(LinuxTrash, EmptyingLeavesTheItemsItIsToldToKeep)
{
    FixtureTree tree;
    const std::string c = tree.native("c").string();
    ScopedDataHome home(tree.native("c/xdg"));
    tree.make_dir("c/xdg/Trash/files");
    tree.make_dir("c/xdg/Trash/info");
    tree.write_file("c/xdg/Trash/files/a.txt", 100);
    tree.write_file("c/xdg/Trash/files/b.txt", 200);
    tree.write_file("c/xdg/Trash/files/old/inner.txt", 300);
    for (const char* name : {"a.txt", "b.txt", "old"}) {
        std::ofstream(tree.native(std::string("c/xdg/Trash/info/") + name + ".trashinfo"))
            << "[Trash Info]\nPath=" << c << "/Docs/" << name << "\nDeletionDate=2026-01-01T10:00:00\n";
    }
    LinuxPlatform p(DriveMap::parse("C=" + c));

    std::vector<std::pair<std::string, std::optional<std::string>>> asked;
    const auto emptied = p.empty_recycle_bin([&asked](const RecycleBinItem& item) {
        asked.emplace_back(item.path, item.original_path);
        return item.path != "C:\\xdg\\Trash\\files\\b.txt" && item.original_path != std::string("C:\\Docs\\old");
    });
    ASSERT_TRUE(emptied.ok());
    EXPECT_EQ(emptied->removed, 1);
    EXPECT_EQ(emptied->removed_bytes, 100u);
    EXPECT_EQ(emptied->kept, 2);
    EXPECT_EQ(emptied->failed, 0);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::optional<std::string>>>{
                         {"C:\\xdg\\Trash\\files\\a.txt", std::string("C:\\Docs\\a.txt")},
                         {"C:\\xdg\\Trash\\files\\b.txt", std::string("C:\\Docs\\b.txt")},
                         {"C:\\xdg\\Trash\\files\\old", std::string("C:\\Docs\\old")}}));
    EXPECT_FALSE(tree.exists("c/xdg/Trash/files/a.txt"));
    EXPECT_FALSE(tree.exists("c/xdg/Trash/info/a.txt.trashinfo"));
    for (const char* stays : {"c/xdg/Trash/files/b.txt", "c/xdg/Trash/info/b.txt.trashinfo",
                              "c/xdg/Trash/files/old/inner.txt", "c/xdg/Trash/info/old.trashinfo"})
        EXPECT_TRUE(tree.exists(stays)) << stays;
    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->items.size(), 2u);
}
