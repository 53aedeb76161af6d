// What the Linux stand-in must never do, whatever a folder holds: follow a
// link on the way to or inside a bin, offer another file system or another
// drive as a folder to enter, act on a path that climbs out of its drive, or
// change a file through a link to it.
#include "FileReader.h"
#include "FixtureTree.h"
#include "LinuxPinnedPath.h"
#include "LinuxPlatform.h"
#include "ReadableFile.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

// The value is 1,048,576 bytes. A link's own size is the length of its target path, so a size near
// this one shows that the target was measured instead.
constexpr std::uintmax_t kBig = 1 << 20;  // far larger than any link

// Gives the number that ends a drive's ".Trash-<uid>" name, so that the fixtures lay out the bin
// of the user who runs the test.
std::string uid_text()
{
    return std::to_string(::getuid());
}

// Describes a link itself and not what it points to. When lstat fails, the test is marked as
// failed but goes on, and the caller gets a struct of zeros.
struct stat lstat_of(const fs::path& p)
{
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0)
        ADD_FAILURE() << "cannot lstat " << p;
    return st;
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so the
// result compares directly with a value such as 0444. For a link this is the mode of the link, as
// lstat_of does not follow it.
mode_t mode_of(const fs::path& p)
{
    return lstat_of(p).st_mode & 07777;
}

// The precious things outside every bin: a big file and a folder holding one.
void lay_out_outside(FixtureTree& tree)
{
    tree.write_file("outside/precious", kBig);
    tree.write_file("outside/folder/precious", kBig);
    // With its files and info folders, outside/trash has the shape of a complete bin, so a link
    // put in place of a whole bin leads to something that could pass for one.
    tree.write_file("outside/trash/files/precious", kBig);
    tree.write_file("outside/trash/info/precious.trashinfo", 10);
    // The same shape one level further down, under the uid, as a shared .Trash holds it.
    tree.write_file("outside/trash/" + uid_text() + "/files/precious", kBig);
}

// Names the four big files that lay_out_outside writes and must be kept in step with it. The small
// precious.trashinfo is not among them, so the bin test checks it separately.
std::vector<std::string> precious_files(const FixtureTree& tree)
{
    return {tree.native("outside/precious").string(), tree.native("outside/folder/precious").string(),
            tree.native("outside/trash/files/precious").string(),
            tree.native("outside/trash/" + uid_text() + "/files/precious").string()};
}

// Makes the missing parents as real folders, so a layout can place a link deep in a bin without
// further setup. The link's own place must still be free, as create_symlink throws when something
// is there.
void link(FixtureTree& tree, const std::string& relative, const std::string& target_relative)
{
    const fs::path at = tree.native(relative);
    fs::create_directories(at.parent_path());
    fs::create_symlink(tree.native(target_relative), at);
}

}  // namespace

// --- the bins -------------------------------------------------------------------

TEST(SafetyGuards, NothingBehindALinkOnTheWayToOrInsideABinIsListedOrRemoved)
{
    struct Layout {
        const char* what;
        // A plain function pointer, so the layouts below capture nothing and get the tree they
        // work on as an argument.
        void (*make)(FixtureTree&);
    };
    const Layout layouts[] = {
        {"the home bin's files folder is a link",
         [](FixtureTree& t) {
             // The info folder is real, so the files folder is the one link in this layout.
             // Following it would turn "precious" and "folder" into items of the bin.
             t.make_dir("data/Trash/info");
             link(t, "data/Trash/files", "outside");
         }},
        {"the home bin is a link", [](FixtureTree& t) { link(t, "data/Trash", "outside/trash"); }},
        {"a drive's bin is a link", [](FixtureTree& t) { link(t, "drive/.Trash-" + uid_text(), "outside/trash"); }},
        {"a drive's bin's files folder is a link",
         [](FixtureTree& t) {
             t.make_dir("drive/.Trash-" + uid_text() + "/info");
             link(t, "drive/.Trash-" + uid_text() + "/files", "outside/folder");
         }},
        {"links inside the bin",
         [](FixtureTree& t) {
             link(t, "data/Trash/files/to-folder", "outside/folder");
             link(t, "data/Trash/files/to-file", "outside/precious");
             // This link lies below the real folder "real", so it is met when that item is
             // measured or removed and not when the bin's top level is read.
             link(t, "data/Trash/files/real/deeper", "outside/folder");
             t.write_file("data/Trash/files/real/own", 3);
         }},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        FixtureTree tree;
        // Both folders exist in every layout, even where the layout puts nothing in one of them,
        // so the home data folder and the drive root are there to be looked at.
        tree.make_dir("data");
        tree.make_dir("drive");
        lay_out_outside(tree);
        layout.make(tree);
        // Must come before the bins are listed or emptied: it moves the home bin to data/Trash in
        // the fixture. Without it, the emptying below would work on the real trash of the user who
        // runs the test.
        ScopedEnv data("XDG_DATA_HOME", tree.native("data").string());
        LinuxPlatform p(DriveMap::parse("C=" + tree.native("drive").string()));

        const auto listed = p.list_recycle_bin();
        // A listing that fails as a whole is accepted here, since a linked bin may be refused.
        // What a successful listing offers is what gets checked.
        if (listed) {
            for (const RecycleBinItem& item : listed->items) {
                EXPECT_NE(fs::path(item.path).filename(), "precious") << item.path;
                EXPECT_NE(fs::path(item.path).filename(), "folder") << item.path;
                EXPECT_EQ(item.path.find("/outside/"), std::string::npos) << item.path;
            }
        }
        (void)p.empty_recycle_bin(nullptr);  // may fail on such a bin; it must never reach outside
        // Checked after the emptying and for the full set of files, whichever of them the layout
        // links to, so damage in an unexpected place shows as well.
        for (const std::string& f : precious_files(tree))
            EXPECT_TRUE(fs::exists(f)) << f;
        EXPECT_TRUE(fs::exists(tree.native("outside/trash/info/precious.trashinfo")));
    }
}

TEST(SafetyGuards, ABinItemThatIsALinkIsSizedAsTheLink)
{
    FixtureTree tree;
    lay_out_outside(tree);
    link(tree, "data/Trash/files/to-file", "outside/precious");
    link(tree, "data/Trash/files/to-folder", "outside/folder");
    tree.make_dir("data/Trash/info");
    tree.make_dir("drive");
    ScopedEnv data("XDG_DATA_HOME", tree.native("data").string());
    // The drive lies beside data and not above it, so the home bin is on no drive and its items
    // carry native paths, which lstat_of can take as they are below.
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("drive").string()));

    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    ASSERT_EQ(listed->items.size(), 2u);
    for (const RecycleBinItem& item : listed->items) {
        SCOPED_TRACE(item.path);
        ASSERT_TRUE(item.size.has_value());
        // A symbolic link's own size is the length of the path it holds.
        EXPECT_EQ(*item.size, static_cast<std::uint64_t>(lstat_of(item.path).st_size));
        // For example, a link that holds a 40-character path measures 40, while the file behind
        // to-file measures 1,048,576.
        EXPECT_LT(*item.size, kBig);
    }
}

// --- listings ---------------------------------------------------------------------

TEST(SafetyGuards, TheRealRootOffersNoOtherFileSystemAsAFolder)
{
    struct stat root {};
    struct stat proc {};
    ASSERT_EQ(::stat("/", &root), 0);
    // The test tells file systems apart by device number. Where /proc shares the root's number
    // there is nothing to tell apart, so the test is skipped.
    if (::lstat("/proc", &proc) != 0 || proc.st_dev == root.st_dev)
        GTEST_SKIP() << "/proc is no mount of its own here";
    // Maps the drive to the machine's real root, so this test must do no more than list.
    LinuxPlatform p(DriveMap::parse("C=/"));
    // The entry types must come out the same whether or not details are asked for, so both kinds
    // of listing go through the same checks.
    for (const bool details : {false, true}) {
        SCOPED_TRACE(details ? "with details" : "plain");
        const auto listed = p.list_directory("C:\\", details);
        ASSERT_TRUE(listed.ok()) << listed.error().text();
        // Guards against an empty success: a listing that left /proc out would pass the checks in
        // the loop. It has to be listed, but not as a folder.
        bool saw_proc = false;
        for (const DirEntry& e : *listed) {
            struct stat st {};
            if (::lstat(("/" + e.name).c_str(), &st) != 0)
                continue;  // gone meanwhile
            if (e.name == "proc") {
                saw_proc = true;
                EXPECT_NE(e.type, EntryType::Directory);
            }
            // The device is that of the entry itself, as lstat does not follow links, so a link in
            // the root that points to another file system is not counted as lying there.
            if (st.st_dev != root.st_dev) {
                EXPECT_NE(e.type, EntryType::Directory) << "/" << e.name << " lies on another file system";
            }
        }
        EXPECT_TRUE(saw_proc);
    }
}

TEST(SafetyGuards, AnotherDrivesRootIsNoFolderOfThisDrive)
{
    FixtureTree tree;
    // The roots of D and E are ordinary folders inside C, one and two levels down. They share its
    // file system, so a device number cannot tell them apart and the drive map has to.
    tree.write_file("c/d/own-of-d", 1);
    tree.write_file("c/x/e/own-of-e", 1);
    tree.write_file("c/x/plain/f", 1);
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string() + ";D=" + tree.native("c/d").string() +
                                    ";E=" + tree.native("c/x/e").string()));
    struct Case { const char* folder; const char* name; bool a_folder_of_c; };
    // Each listed folder has one drive root and one ordinary folder in it, so a listing that calls
    // everything a folder fails, and so does one that calls nothing a folder.
    const Case cases[] = {
        {"C:\\", "d", false},
        {"C:\\", "x", true},
        {"C:\\x", "e", false},
        {"C:\\x", "plain", true},
    };
    for (const bool details : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.folder) + " " + c.name + (details ? " with details" : ""));
            const auto listed = p.list_directory(c.folder, details);
            ASSERT_TRUE(listed.ok()) << listed.error().text();
            const auto it = std::find_if(listed->begin(), listed->end(),
                                         [&](const DirEntry& e) { return e.name == c.name; });
            // A drive's root must still appear in the listing of the folder that holds it; just
            // its type differs. The check also protects the dereference that follows.
            ASSERT_NE(it, listed->end());
            EXPECT_EQ(it->type == EntryType::Directory, c.a_folder_of_c);
        }
    }
}

// --- paths that climb out of their drive ------------------------------------------------

TEST(SafetyGuards, APathThatClimbsOutOfItsDriveIsRefusedByEveryChange)
{
    FixtureTree tree;
    // C: is top/drive, so a single ".." above its root lands in top, where the victims lie.
    tree.make_dir("top/drive/sub");
    tree.write_file("top/victim", 1);
    tree.make_dir("top/empty");
    tree.write_file("top/read-only", 1);
    ASSERT_EQ(::chmod(tree.native("top/read-only").c_str(), 0444), 0);
    // Comes after the layout is complete, because an ordinary user cannot create entries in a
    // folder without write permission. It also gives the calls on "C:\.." a read-only mode that
    // they could wrongly clear.
    ASSERT_EQ(::chmod(tree.native("top").c_str(), 0555), 0);
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("top/drive").string()));

    struct Case { const char* what; Status status; };
    // The calls run while this array is being filled, in the order written, so all the changes
    // have been tried before the first check. In "C:\sub\..\..\victim" the first ".." returns to
    // the drive root and the second leaves it, which would reach top/victim.
    const Case cases[] = {
        {"remove_file C:\\..\\victim", p.remove_file("C:\\..\\victim")},
        {"remove_file C:\\sub\\..\\..\\victim", p.remove_file("C:\\sub\\..\\..\\victim")},
        {"remove_directory C:\\..\\empty", p.remove_directory("C:\\..\\empty")},
        {"remove_directory C:\\sub\\..\\..\\empty", p.remove_directory("C:\\sub\\..\\..\\empty")},
        {"clear_read_only C:\\..\\read-only", p.clear_read_only("C:\\..\\read-only")},
        {"clear_read_only C:\\..", p.clear_read_only("C:\\..")},
        {"clear_read_only C:\\sub\\..\\..", p.clear_read_only("C:\\sub\\..\\..")},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.status.ok()) << c.what;
    // A refusal in the status is not enough: these checks show that nothing was changed before the
    // call reported its failure.
    EXPECT_TRUE(fs::exists(tree.native("top/victim")));
    EXPECT_TRUE(fs::is_directory(tree.native("top/empty")));
    EXPECT_EQ(mode_of(tree.native("top/read-only")), 0444u);
    EXPECT_EQ(mode_of(tree.native("top")), 0555u);
    ::chmod(tree.native("top").c_str(), 0755);
}

// --- links ---------------------------------------------------------------------------

TEST(SafetyGuards, ClearingReadOnlyOnALinkLeavesItsTargetAlone)
{
    FixtureTree tree;
    tree.write_file("outside/read-only", 1);
    tree.make_dir("outside/read-only-folder");
    tree.make_dir("drive");
    link(tree, "drive/to-file", "outside/read-only");
    link(tree, "drive/to-folder", "outside/read-only-folder");
    // The modes are set on the targets by their own paths. A call that followed the link would add
    // write permission and turn 0444 or 0555 into something else.
    ASSERT_EQ(::chmod(tree.native("outside/read-only").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(tree.native("outside/read-only-folder").c_str(), 0555), 0);
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("drive").string()));

    (void)p.clear_read_only("C:\\to-file");
    (void)p.clear_read_only("C:\\to-folder");
    // The results of the two calls are left open, as a link may be refused or passed over. What
    // counts is that the targets keep their modes.
    EXPECT_EQ(mode_of(tree.native("outside/read-only")), 0444u);
    EXPECT_EQ(mode_of(tree.native("outside/read-only-folder")), 0555u);
    ::chmod(tree.native("outside/read-only-folder").c_str(), 0755);
}

// Every way of opening a file to read it finds it from its drive's root and
// follows no link on the way: one to a folder, one to the file, one that
// leads out of the drive, or a ".." that climbs out.
TEST(SafetyGuards, AFileIsOpenedToBeReadThroughNoLink)
{
    FixtureTree tree;
    tree.write_file("drive/sub/file", 10);
    tree.write_file("outside/victim", 20);
    link(tree, "drive/to-folder", "drive/sub");
    link(tree, "drive/to-file", "drive/sub/file");
    // Sits inside a real folder, so a walk passes "sub" properly before it meets the link that
    // leads out of the drive.
    link(tree, "drive/sub/out", "outside");
    // Links that stay inside the drive are followed by no one either.
    fs::create_directory_symlink("sub", tree.native("drive/near-folder"));
    // The target is relative and is resolved from the drive's root to drive/sub/file. Merely
    // checking that the path stays inside the drive would let it through, so this case needs links
    // themselves to be refused.
    fs::create_symlink("sub/file", tree.native("drive/near-file"));
    // Opening a pipe for reading normally blocks until a writer comes. None comes here, so a
    // reader that waited would hang the test.
    ASSERT_EQ(::mkfifo(tree.native("drive/sub/fifo").c_str(), 0600), 0);
    const DriveMap map = DriveMap::parse("C=" + tree.native("drive").string());
    LinuxPlatform p(map);

    struct Case { const char* path; bool opens; };
    const Case cases[] = {
        {"C:\\sub\\file", true},
        {"C:\\to-folder\\file", false},
        {"C:\\to-file", false},
        {"C:\\near-folder\\file", false},
        {"C:\\near-file", false},
        {"C:\\sub\\out\\victim", false},
        {"C:\\..\\outside\\victim", false},
        {"C:\\sub\\..\\..\\outside\\victim", false},
    };
    using Open = Result<NativeFd> (*)(const DriveMap&, const std::string&, int);
    // Both functions have the same signature and must give the same answer for every path, so they
    // share one table of cases.
    const std::pair<const char*, Open> ways[] = {{"in one call", &linux_fs::open_pinned},
                                                 {"component by component", &linux_fs::open_pinned_by_walk}};
    for (const auto& [way, open] : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way) + ": " + c.path);
            const auto fd = open(map, c.path, O_RDONLY | O_NONBLOCK);
            ASSERT_EQ(fd.ok(), c.opens);
            if (fd) {
                struct stat st {};
                ASSERT_EQ(::fstat(fd->get(), &st), 0);
                // The inode number shows that the descriptor belongs to the expected file, and not
                // just that some file was opened.
                EXPECT_EQ(st.st_ino, lstat_of(tree.native("drive/sub/file")).st_ino);
            }
        }
    }
    // One reader for every case: the drive's folder it keeps from the first
    // open on changes nothing of what the others may reach.
    const std::unique_ptr<FileReader> reader = p.file_reader();
    using Read = std::function<Result<std::unique_ptr<ReadableFile>>(const std::string&)>;
    // These lambdas capture the platform and the reader, which a plain function pointer like the
    // one above cannot do, hence std::function.
    const std::pair<const char*, Read> readers[] = {
        {"open_for_reading", [&](const std::string& path) { return p.open_for_reading(path); }},
        {"a reader", [&](const std::string& path) { return reader->open(path); }},
    };
    for (const auto& [way, open] : readers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way) + ": " + c.path);
            auto file = open(c.path);
            ASSERT_EQ(file.ok(), c.opens);
            if (file) {
                const struct stat st = lstat_of(tree.native("drive/sub/file"));
                EXPECT_EQ((*file)->identity().id_low, static_cast<std::uint64_t>(st.st_ino));
                EXPECT_EQ((*file)->identity().volume, static_cast<std::uint64_t>(st.st_dev));
                char buffer[32];
                // The buffer has 32 bytes and the file 10, so the read ends early and returns 10.
                // The victim outside has 20 bytes and would give a different count.
                const auto n = (*file)->read_at(0, buffer, sizeof buffer);
                ASSERT_TRUE(n.ok());
                EXPECT_EQ(*n, 10u);
            }
        }
        // A pipe in a file's place is refused at once, never waited on; so is
        // a folder.
        EXPECT_FALSE(open("C:\\sub\\fifo").ok());
        EXPECT_FALSE(open("C:\\sub").ok());
    }
}

// A reader keeps each drive's folder from its first file on, and nothing
// below it: a folder swapped for a link after a file in it was read leads
// nowhere, and a file of another drive is found from that drive's folder.
TEST(SafetyGuards, AReaderFollowsNoLinkMadeAfterItsFirstFile)
{
    FixtureTree tree;
    // The three files have 10, 20 and 30 bytes, so the size alone tells which of them an open has
    // reached.
    tree.write_file("drive/sub/file", 10);
    tree.write_file("outside/file", 20);
    tree.write_file("other/file", 30);
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("drive").string() + ";D=" + tree.native("other").string()));
    const std::unique_ptr<FileReader> reader = p.file_reader();
    // Opens the path anew through the one shared reader on each call, and turns a refused open
    // into nullopt.
    const auto size_of = [&](const std::string& path) -> std::optional<std::uint64_t> {
        auto file = reader->open(path);
        if (!file)
            return std::nullopt;
        return (*file)->info()->size;
    };

    EXPECT_EQ(size_of("C:\\sub\\file"), 10u);
    EXPECT_EQ(size_of("D:\\file"), 30u);
    // The swap tells two mistakes apart: a reader that had kept the folder "sub" would still find
    // 10 bytes, and one that followed the new link would find 20. The nullopt expected below rules
    // out both.
    fs::rename(tree.native("drive/sub"), tree.native("drive/moved"));
    fs::create_directory_symlink(tree.native("outside"), tree.native("drive/sub"));
    EXPECT_EQ(size_of("C:\\sub\\file"), std::nullopt);
    // Removes the link itself and leaves the outside folder as it is, which frees the name for the
    // next link.
    fs::remove(tree.native("drive/sub"));
    // This link stays inside the drive and leads to the very file read at first, so following it
    // would give 10 again. It must be refused all the same.
    fs::create_directory_symlink("moved", tree.native("drive/sub"));
    EXPECT_EQ(size_of("C:\\sub\\file"), std::nullopt);
    // The same file opens under its real new path, which shows that the refusals came from the
    // links and not from a reader that had stopped working.
    EXPECT_EQ(size_of("C:\\moved\\file"), 10u);
    // No drive E: is in the map, so the open is refused and gives nullopt.
    EXPECT_EQ(size_of("E:\\file"), std::nullopt);
}
