/*
 * Runs LinuxPlatform against real files and checks its answers in Windows form. Each test maps
 * folders of a fixture tree to drive letters, then calls the platform with Windows paths or host
 * values; where something is removed or must survive, the native tree is checked as well.
 * Environment variables belong to the whole process, so the tests that depend on them change them
 * through ScopedEnv within a block or test. The trash tests also redirect XDG_DATA_HOME into the
 * tree before they empty anything.
 */
#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

// Sorts the names so that a comparison does not depend on the order in which the listing returns
// them.
std::vector<std::string> names_of(const std::vector<DirEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(LinuxPlatform, DrivesComeFromTheMap)
{
    FixtureTree tree;
    tree.make_dir("c");
    tree.make_dir("d");
    // D is given before C, yet the roots are expected as C, D: they come out by letter, not in the
    // order of the map's text.
    LinuxPlatform p(DriveMap::parse("D=" + tree.native("d").string() + ";C=" + tree.native("c").string()));
    EXPECT_EQ(*p.list_drive_roots(), (std::vector<std::string>{"C:\\", "D:\\"}));
    EXPECT_TRUE(p.drive_exists("C:\\"));
    EXPECT_FALSE(p.drive_exists("E:\\"));
    ScopedEnv drives("SORVANE_DRIVES", nullptr);
    EXPECT_EQ(LinuxPlatform().drive_map().roots(), (std::vector<std::string>{"C:\\"}));  // unset: C=/
}

TEST(LinuxPlatform, EnvironmentPathsAreTranslatedThroughTheMap)
{
    FixtureTree tree;
    tree.make_dir("c/Temp");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    {
        ScopedEnv temp("TEMP", tree.native("c/Temp").c_str());  // a native path on drive C
        EXPECT_EQ(p.environment_variable("TEMP").value_or("<unset>"), "C:\\Temp");
    }
    {
        ScopedEnv temp("TEMP", "/somewhere/else");  // on no drive: counts as unset
        EXPECT_FALSE(p.environment_variable("TEMP"));
    }
    {
        ScopedEnv temp("TEMP", "C:\\Windows\\Temp");  // already a Windows path
        EXPECT_EQ(p.environment_variable("TEMP").value_or("<unset>"), "C:\\Windows\\Temp");
    }
    {
        // A variable that is set but empty counts as unset, just like a path on no drive.
        ScopedEnv temp("TEMP", "");
        EXPECT_FALSE(p.environment_variable("TEMP"));
    }
    {
        // The map has no drive D, but a value already in Windows form is passed on without being
        // checked against the map.
        ScopedEnv sd("SystemDrive", "D:");
        EXPECT_EQ(p.environment_variable("SystemDrive").value_or("<unset>"), "D:");
    }
}

// What a folder picker gives, in the form the rest of the program speaks.
TEST(LinuxPlatform, AFolderOfTheHostIsNamedOnItsDrive)
{
    FixtureTree tree;
    tree.make_dir("c/Users/me");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    // The drive's native folder is cut off the front and the rest takes backslashes, so
    // <tree>/c/Users/me becomes C:\Users\me. The mapped folder itself keeps the root's backslash,
    // as C:\.
    EXPECT_EQ(p.windows_path_of(tree.native("c/Users/me").string()).value_or("?"), "C:\\Users\\me");
    EXPECT_EQ(p.windows_path_of(tree.native("c").string()).value_or("?"), "C:\\");
    EXPECT_FALSE(p.windows_path_of("/somewhere/else"));
    EXPECT_FALSE(p.windows_path_of("relative/path"));
}

TEST(LinuxPlatform, HomeAndTemporaryFolderRules)
{
    FixtureTree tree;
    tree.make_dir("c/home/me");
    tree.make_dir("c/tmp");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    {
        // USERPROFILE is taken as it stands: the tree has no Users folder, so the answer does not
        // depend on the directory existing.
        ScopedEnv profile("USERPROFILE", "C:\\Users\\me");
        EXPECT_EQ(p.home_directory().value_or("<none>"), "C:\\Users\\me");
    }
    {
        // HOME is consulted once USERPROFILE is gone, and being a native path it has to go through
        // the map. A HOME outside the map gives no home directory rather than an untranslated
        // path.
        ScopedEnv profile("USERPROFILE", nullptr);
        ScopedEnv home("HOME", tree.native("c/home/me").c_str());
        EXPECT_EQ(p.home_directory().value_or("<none>"), "C:\\home\\me");
        ScopedEnv home2("HOME", "/not/mapped");
        EXPECT_FALSE(p.home_directory());
    }
    {
        ScopedEnv tmpdir("TMPDIR", tree.native("c/tmp").c_str());
        EXPECT_EQ(p.system_temp_directory(), "C:\\tmp");
    }
    {
        // Without TMPDIR the fallback is /tmp. The map C=/ can name it as C:\tmp; the tree's map
        // cannot, and the answer is then an empty string, not an error.
        ScopedEnv tmpdir("TMPDIR", nullptr);
        LinuxPlatform root_map(DriveMap::parse("C=/"));
        EXPECT_EQ(root_map.system_temp_directory(), "C:\\tmp");
        EXPECT_EQ(p.system_temp_directory(), "");  // /tmp is not on this map
    }
}

TEST(LinuxPlatform, DiskUsageMatchesStatvfs)
{
    FixtureTree tree;
    LinuxPlatform p(DriveMap::parse("C=" + tree.native().string()));
    const auto usage = p.query_disk_usage("C:\\");
    ASSERT_TRUE(usage.ok());
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(tree.native().c_str(), &vfs), 0);
    // statvfs counts blocks in units of f_frsize, not f_bsize. The cast comes before the
    // multiplication so that the product is computed in 64 bits.
    EXPECT_EQ(usage->total, static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize);
    // Free space moves while tests run; it must be all free blocks, not just
    // the ones available to this user.
    EXPECT_NEAR(static_cast<double>(usage->free), static_cast<double>(vfs.f_bfree) * vfs.f_frsize, 64.0 * 1048576);
    // Used space follows from the total and all free blocks, so blocks reserved for the superuser
    // count as free here, not as used.
    EXPECT_EQ(usage->used, usage->total - usage->free);
    EXPECT_FALSE(p.query_disk_usage("Q:\\").ok());
}

TEST(LinuxPlatform, ListingSortsEntriesAndNeverFollowsLinks)
{
    FixtureTree tree;
    tree.write_file("c/dir/file.txt", 10);
    tree.make_dir("c/dir/sub");
    tree.make_dir("outside");
    tree.write_file("outside/precious", 5);
    ASSERT_TRUE(tree.make_dir_link("c/dir/link", tree.native("outside")));
    // A backslash is an ordinary character in a Linux file name but a separator in a Windows path,
    // so this entry could not be told from "name" inside a folder "odd". The listing leaves it out
    // and still succeeds.
    std::ofstream(tree.native("c/dir") / "odd\\name") << "x";  // no Windows form
    tree.write_file(std::string("c/dir/caf") + char(0xE9), 4);  // not UTF-8
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));

    auto entries = p.list_directory("C:\\dir", true);
    ASSERT_TRUE(entries.ok());
    // The lone byte 0xE9 comes back unchanged, so a name that is not UTF-8 can still be matched to
    // its file. The entry with the backslash is absent.
    EXPECT_EQ(names_of(*entries), (std::vector<std::string>{std::string("caf") + char(0xE9), "file.txt", "link", "sub"}));
    for (const DirEntry& e : *entries) {
        if (e.name == "file.txt") {
            EXPECT_EQ(e.type, EntryType::File);
            EXPECT_TRUE(e.stat_ok);
            EXPECT_EQ(e.size, 10u);
        }
        if (e.name == "link") {
            EXPECT_EQ(e.type, EntryType::Link);
        }
        if (e.name == "sub") {
            EXPECT_EQ(e.type, EntryType::Directory);
        }
    }
    EXPECT_FALSE(p.list_directory("C:\\dir\\link", false).ok());  // a link is not listed through
    // The link itself is described, not the directory it points to; a caller can therefore
    // recognise it before trying to descend.
    EXPECT_EQ(p.file_info("C:\\dir\\link")->type, EntryType::Link);

    // Removing the link removes the link alone.
    EXPECT_TRUE(p.remove_directory("C:\\dir\\link").ok());
    EXPECT_FALSE(tree.exists("c/dir/link"));
    EXPECT_TRUE(tree.exists("outside/precious"));
}

// What of a file lies on the disk: what is written, not the holes of a
// sparse file; a link is measured itself, never what it points to.
TEST(LinuxPlatform, TheBytesOnTheDiskAreTheAllocatedOnes)
{
    FixtureTree tree;
    tree.write_file("c/written.bin", 3000);
    // The length is 200 MiB, or 209715200 bytes, but the expectations below allow less than 1 MiB
    // of it to be allocated.
    tree.write_file("c/sparse.bin", std::uint64_t{200} << 20);
    tree.write_file("outside/big.bin", 3000);
    fs::create_symlink(tree.native("outside/big.bin"), tree.native("c/link"));
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    // -1: the question failed.
    const auto bytes = [&p](const char* path) -> std::int64_t {
        // A size is not negative, so -1 keeps a failed question apart from an answer of 0 bytes.
        const auto answer = p.bytes_on_disk(path);
        return answer ? static_cast<std::int64_t>(*answer) : -1;
    };

    // File systems usually allocate whole blocks, for example 4096 bytes for these 3000, yet 3000
    // is expected: the rounding up to a block must not show in the answer.
    EXPECT_EQ(bytes("C:\\written.bin"), 3000);
    EXPECT_GE(bytes("C:\\sparse.bin"), 0);
    EXPECT_LT(bytes("C:\\sparse.bin"), std::int64_t{1} << 20);
    EXPECT_LT(bytes("C:\\link"), 3000);  // the link's own few bytes, if any
    // A missing file and an unmapped drive are both failures, not files of size 0.
    EXPECT_EQ(bytes("C:\\missing.bin"), -1);
    EXPECT_EQ(bytes("E:\\written.bin"), -1);
}

TEST(LinuxPlatform, RemovalsRefuseToPassThroughALink)
{
    FixtureTree tree;
    tree.make_dir("outside");
    tree.write_file("outside/precious", 5);
    // The file starts out read-only so that the permission check at the end can tell whether
    // clear_read_only reached it through the link.
    tree.set_read_only("outside/precious");
    tree.make_dir("c/Temp");
    // The folder "swapped" is a link where the engine expects a folder.
    ASSERT_TRUE(tree.make_dir_link("c/Temp/swapped", tree.native("outside")));
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));

    // The link is a folder in the middle of the path here, so checking just the last component
    // would not stop the call from reaching the file outside.
    EXPECT_FALSE(p.remove_file("C:\\Temp\\swapped\\precious").ok());
    EXPECT_FALSE(p.clear_read_only("C:\\Temp\\swapped\\precious").ok());
    // This path ends at the link, which could be removed if named directly; the detour through
    // ".." is what must make the call fail.
    EXPECT_FALSE(p.remove_directory("C:\\Temp\\swapped\\..\\swapped").ok());
    EXPECT_TRUE(tree.exists("outside/precious"));
    EXPECT_EQ(fs::status(tree.native("outside/precious")).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(LinuxPlatform, ClearReadOnlyThenRemove)
{
    FixtureTree tree;
    tree.write_file("c/Temp/ro.tmp", 1);
    tree.set_read_only("c/Temp/ro.tmp");
    tree.make_dir("c/Temp/empty");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    // Read before and after the call, so the change can be put down to clear_read_only.
    EXPECT_TRUE(p.file_info("C:\\Temp\\ro.tmp")->read_only);
    EXPECT_TRUE(p.clear_read_only("C:\\Temp\\ro.tmp").ok());
    EXPECT_FALSE(p.file_info("C:\\Temp\\ro.tmp")->read_only);
    EXPECT_TRUE(p.remove_file("C:\\Temp\\ro.tmp").ok());
    EXPECT_FALSE(p.remove_file("C:\\Temp\\empty").ok());  // a directory is not a file
    tree.write_file("c/Temp/kept.tmp", 1);
    EXPECT_FALSE(p.remove_directory("C:\\Temp\\kept.tmp").ok());  // nor a file a directory
    EXPECT_TRUE(tree.exists("c/Temp/kept.tmp"));
    EXPECT_TRUE(p.remove_directory("C:\\Temp\\empty").ok());
    EXPECT_FALSE(tree.exists("c/Temp/empty"));
}

namespace {

void trash_item(FixtureTree& tree, const std::string& trash, const std::string& name, std::uint64_t size, bool folder)
{
    if (folder) {
        // The two halves add up to size even when it is odd: 5 gives 2 and 3. One file lies
        // deeper, so a correct total needs a recursive walk.
        tree.write_file(trash + "/files/" + name + "/a.bin", size / 2);
        tree.write_file(trash + "/files/" + name + "/deep/b.bin", size - size / 2);
    } else {
        tree.write_file(trash + "/files/" + name, size);
    }
    std::ofstream(tree.native(trash + "/info/" + name + ".trashinfo")) << "[Trash Info]\nPath=/x\n";
}

}  // namespace

TEST(LinuxPlatform, TrashIsTheRecycleBinOfHomeAndDrives)
{
    FixtureTree tree;
    tree.make_dir("c");
    tree.make_dir("d");
    // Puts the home trash inside the tree. Without this the test would list and empty the real
    // trash of the user running it.
    ScopedEnv xdg("XDG_DATA_HOME", tree.native("xdg").c_str());
    const std::string uid = std::to_string(::getuid());
    trash_item(tree, "xdg/Trash", "report.pdf", 3000, false);
    trash_item(tree, "xdg/Trash", "old project", 5000, true);
    // A drive can hold its trash in two places, .Trash-<uid> or <uid> inside a shared .Trash; D
    // uses the first and C the second.
    trash_item(tree, "d/.Trash-" + uid, "movie.mkv", 7000, false);
    trash_item(tree, "c/.Trash/" + uid, "notes.txt", 11, false);
    // Comes after the items are written, because writing them is what creates the folder.
    fs::permissions(tree.native("c/.Trash"), fs::perms::all | fs::perms::sticky_bit);  // a shared .Trash as it must be
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string() + ";D=" + tree.native("d").string()));

    EXPECT_TRUE(p.recycle_bin_available());
    auto items = p.list_recycle_bin();
    ASSERT_TRUE(items.ok());
    // The folder "old project" counts as one item although it holds two files, and its size is the
    // sum of both.
    ASSERT_EQ(items->items.size(), 4u);
    EXPECT_TRUE(items->unreadable.empty());
    std::uint64_t total = 0;
    for (const auto& item : items->items) {
        ASSERT_TRUE(item.size.has_value()) << item.path;
        total += *item.size;
    }
    // 15011 bytes in all; the same sum must come back from emptying.
    EXPECT_EQ(total, 3000u + 5000u + 7000u + 11u);

    const auto emptied = p.empty_recycle_bin(nullptr);
    ASSERT_TRUE(emptied.ok());
    EXPECT_EQ(emptied->removed, 4);
    EXPECT_EQ(emptied->removed_bytes, 3000u + 5000u + 7000u + 11u);
    EXPECT_EQ(emptied->failed, 0);
    EXPECT_FALSE(emptied->error.has_value());
    // Lists again instead of relying on the counts, so the removal is confirmed by a fresh look at
    // the bins.
    EXPECT_TRUE(p.list_recycle_bin()->items.empty());
    EXPECT_FALSE(tree.exists("xdg/Trash/info/report.pdf.trashinfo"));
    EXPECT_FALSE(tree.exists("d/.Trash-" + uid + "/files/movie.mkv"));
    EXPECT_TRUE(tree.exists("xdg/Trash/files"));  // the bin itself stays
    EXPECT_EQ(p.empty_recycle_bin(nullptr)->removed, 0);  // an empty bin empties fine
}

TEST(LinuxPlatform, EmptyingTheTrashNeverFollowsALinkInIt)
{
    FixtureTree tree;
    tree.make_dir("outside");
    tree.write_file("outside/precious", 5);
    // Emptying is real here too, so the home trash must lie in the tree before the platform is
    // asked.
    ScopedEnv xdg("XDG_DATA_HOME", tree.native("xdg").c_str());
    tree.make_dir("xdg/Trash/files");
    // The link has no .trashinfo beside it; emptying must remove it all the same.
    ASSERT_TRUE(tree.make_dir_link("xdg/Trash/files/link", tree.native("outside")));
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    ASSERT_TRUE(p.empty_recycle_bin(nullptr).ok());
    // The link goes as an item of its own, while the file behind it must survive: a recursive
    // delete that entered the link would take "precious" with it.
    EXPECT_FALSE(tree.exists("xdg/Trash/files/link"));
    EXPECT_TRUE(tree.exists("outside/precious"));
}
