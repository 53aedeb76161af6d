/*
 * Checks moving files into the trash, and opening them for reading, against real files on disk.
 * The fixture maps one folder of its tree to drive C and makes a sibling folder the data home, so
 * the home bin lies on no drive. Tests lay out files by native path, act on them through the
 * platform by Windows path, then look at the bin's files and info folders natively. The data home
 * has to be in place before the platform is built, which the order of the fixture's members
 * ensures. One test leaves the tree for a second file system and removes what it made there.
 */
#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "ReadableFile.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison, not an exception.
std::string read_all(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses lstat, so a link gives its own inode and not its target's; 0 stands for a failed lookup.
ino_t inode_of(const fs::path& p)
{
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

class LinuxTrashMoveTest : public ::testing::Test {
protected:
    LinuxTrashMoveTest() : data_home_(tree.native("data")), p(DriveMap::parse("C=" + tree.native("c").string()))
    {
        tree.make_dir("c");
    }

    // The argument must be relative: appending an absolute path would replace everything before
    // it.
    fs::path trash(const std::string& rest = {}) const { return tree.native("data").append("Trash").append(rest); }
    void put(const std::string& rel, const std::string& content)
    {
        // An ofstream creates no folders, so the parents have to exist first.
        fs::create_directories(tree.native("c").append(rel).parent_path());
        std::ofstream(tree.native("c").append(rel), std::ios::binary) << content;
    }

    FixtureTree tree;
    ScopedDataHome data_home_;
    LinuxPlatform p;
};

}  // namespace

TEST_F(LinuxTrashMoveTest, AFileIsRenamedIntoTheHomeBinWithItsInfoWrittenFirst)
{
    put("docs/a b%.txt", "first");
    put("other/a b%.txt", "second");
    // Taken before the move, as the old name is gone afterwards. A rename keeps the inode; a copy
    // would get a new one.
    const ino_t inode = inode_of(tree.native("c/docs/a b%.txt"));

    const Status first = p.move_to_recycle_bin("C:\\docs\\a b%.txt");
    ASSERT_TRUE(first.ok()) << first.error().text();
    EXPECT_FALSE(fs::exists(tree.native("c/docs/a b%.txt")));
    // The same file, renamed: never a copy.
    EXPECT_EQ(inode_of(trash("files/a b%.txt")), inode);
    EXPECT_EQ(read_all(trash("files/a b%.txt")), "first");
    const std::string info = read_all(trash("info/a b%.txt.trashinfo"));
    const std::string native_dir = tree.native("c/docs").string();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    // Only the info escapes the name: a space is byte 0x20 and a percent sign 0x25, so "a b%.txt"
    // becomes "a%20b%25.txt", while files/ keeps it as it was.
    EXPECT_NE(info.find("Path=" + native_dir + "/a%20b%25.txt\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;

    // A second item of the same name gets a name of its own; the first stays.
    const Status second = p.move_to_recycle_bin("C:\\other\\a b%.txt");
    ASSERT_TRUE(second.ok()) << second.error().text();
    EXPECT_EQ(read_all(trash("files/a b%.txt")), "first");
    // The number goes after the extension, and the info takes the same new name, so the pair still
    // matches.
    EXPECT_EQ(read_all(trash("files/a b%.txt.2")), "second");
    EXPECT_TRUE(fs::exists(trash("info/a b%.txt.2.trashinfo")));

    // The bin's listing sees both.
    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed->items.size(), 2u);
}

TEST_F(LinuxTrashMoveTest, LinksGoThemselvesAndNothingIsFollowed)
{
    put("real/target.txt", "keep me");
    fs::create_symlink(tree.native("c/real/target.txt"), tree.native("c/link.txt"));
    fs::create_directory_symlink(tree.native("c/real"), tree.native("c/dirlink"));

    ASSERT_TRUE(p.move_to_recycle_bin("C:\\link.txt").ok());
    EXPECT_TRUE(fs::is_symlink(trash("files/link.txt")));
    EXPECT_EQ(read_all(tree.native("c/real/target.txt")), "keep me");

    // A folder on the way that is a link stops the move; no info is left behind.
    const Status through = p.move_to_recycle_bin("C:\\dirlink\\target.txt");
    EXPECT_FALSE(through.ok());
    EXPECT_TRUE(fs::exists(tree.native("c/real/target.txt")));
    EXPECT_FALSE(fs::exists(trash("info/target.txt.trashinfo")));

    const Status missing = p.move_to_recycle_bin("C:\\missing.txt");
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(fs::exists(trash("info/missing.txt.trashinfo")));
}

TEST_F(LinuxTrashMoveTest, AFileOnAnotherFileSystemGoesToThatFileSystemsBin)
{
    struct stat shm {}, here {};
    const std::string other = "/dev/shm/sorvane-trash-test-" + std::to_string(::getpid());
    const std::string shm_bin = "/dev/shm/.Trash-" + std::to_string(::getuid());
    if (::stat("/dev/shm", &shm) != 0 || ::stat(tree.native().c_str(), &here) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system here";
    // Cleanup below removes this whole bin, so a bin that was there before must end the test here.
    if (fs::exists(shm_bin))
        GTEST_SKIP() << shm_bin << " is someone's bin already: not touched";
    if (::mkdir(other.c_str(), 0700) != 0)
        GTEST_SKIP() << "/dev/shm is not writable";
    // Runs on a failed ASSERT too, since that returns from the test. The error_code overloads keep
    // a failed removal from throwing out of the destructor.
    struct Cleanup {
        std::string dir, trash;
        ~Cleanup()
        {
            std::error_code ec;
            fs::remove_all(dir, ec);
            fs::remove_all(trash, ec);
        }
    } cleanup{other, shm_bin};
    std::ofstream(other + "/f.bin") << "data";
    LinuxPlatform on_shm(DriveMap::parse("D=" + other));
    const Status moved = on_shm.move_to_recycle_bin("D:\\f.bin");
    ASSERT_TRUE(moved.ok()) << moved.error().text();
    EXPECT_FALSE(fs::exists(other + "/f.bin"));
    // Renamed within its own file system; the info's path is relative to its top.
    const std::string bin = cleanup.trash;
    EXPECT_EQ(read_all(bin + "/files/f.bin"), "data");
    const std::string info = read_all(bin + "/info/f.bin.trashinfo");
    // Cutting "/dev/shm/" off leaves the test folder's name, so the expected value is
    // "sorvane-trash-test-<pid>/f.bin", with no leading slash.
    EXPECT_NE(info.find("\nPath=" + other.substr(std::string("/dev/shm/").size()) + "/f.bin\n"), std::string::npos)
        << info;
    EXPECT_FALSE(fs::exists(trash("files/f.bin")));
}

TEST_F(LinuxTrashMoveTest, ReadingRefusesLinksAndReadsTheFileItself)
{
    put("a.bin", "0123456789");
    fs::create_symlink(tree.native("c/a.bin"), tree.native("c/l.bin"));
    auto file = p.open_for_reading("C:\\a.bin");
    ASSERT_TRUE(file.ok()) << file.error().text();
    char buf[16] = {};
    // Ten bytes from offset 3 leave seven, fewer than the buffer holds: a short count at the end
    // of the file is a success.
    const auto n = (*file)->read_at(3, buf, sizeof buf);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(std::string(buf, *n), "3456789");
    EXPECT_EQ((*file)->info()->size, 10u);
    EXPECT_EQ((*file)->identity().id_low, static_cast<std::uint64_t>(inode_of(tree.native("c/a.bin"))));
    EXPECT_FALSE(p.open_for_reading("C:\\l.bin").ok());
    EXPECT_FALSE(p.open_for_reading("C:\\").ok());
}
