#include "FakePlatform.h"
#include "FixtureTree.h"
#include "SpaceTree.h"
#include "SpaceTreeBuilder.h"
#include "VolumeListing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using sorvane::testing::allocated_on_disk;
using Kind = SpaceTree::Kind;
using Index = SpaceTree::Index;

namespace {

namespace fs = std::filesystem;

// The entry at a path below the root, by names; kNone when there is none.
Index find(const SpaceTree& tree, const std::string& relative)
{
    Index at = SpaceTree::root();
    std::size_t begin = 0;
    while (begin < relative.size()) {
        std::size_t end = relative.find('\\', begin);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(begin, end - begin);
        Index next = SpaceTree::kNone;
        for (Index c : tree.children(at)) {
            if (tree.name(c) == name)
                next = c;
        }
        if (next == SpaceTree::kNone)
            return next;
        at = next;
        begin = end + 1;
    }
    return at;
}

std::vector<std::string> child_names(const SpaceTree& tree, Index folder)
{
    std::vector<std::string> out;
    for (Index c : tree.children(folder))
        out.emplace_back(tree.name(c));
    return out;
}

// A drive C: mapped onto a scratch folder, and the tree of one folder of it.
struct Drive {
    FixtureTree tree;
    FakePlatform fake;
    Drive()
    {
        tree.make_dir("C");
        fake.map_drive('C', tree.windows_path("C"));
    }
    std::string path(const std::string& relative) const { return relative.empty() ? "C:\\" : "C:\\" + relative; }
    fs::path native(const std::string& relative) const { return tree.native("C\\" + relative); }
    SpaceTree build(const std::string& relative = "", SpaceTreeBuilder::Method method = SpaceTreeBuilder::Method::Walk)
    {
        SpaceTreeBuilder builder(fake);
        builder.set_method(method);
        auto built = builder.build(path(relative));
        if (!built)
            throw std::runtime_error(built.error().text());
        return std::move(*built);
    }
};

}  // namespace

// The fixture of every awkward thing a tree meets, against what the file
// system says of each file on its own.
TEST(SpaceTree, FiguresAgreeWithWhatTheDiskSays)
{
    Drive d;
    FixtureTree& t = d.tree;
    t.write_dense("C\\top\\dense.bin", 10000);
    t.write_file("C\\top\\sparse.bin", 64ull << 20);  // a hole, nothing written
    t.write_dense("C\\top\\links\\first.bin", 30000);
    fs::create_hard_link(d.native("top\\links\\first.bin"), d.native("top\\links\\second.bin"));
    fs::create_directories(d.native("top\\elsewhere"));
    fs::create_hard_link(d.native("top\\links\\first.bin"), d.native("top\\elsewhere\\third.bin"));
    t.make_dir("C\\top\\empty");
    std::string deep = "top\\deep";
    for (int i = 0; i < 40; ++i)
        deep += "\\level" + std::to_string(i);
    t.write_dense("C\\" + deep + "\\bottom.txt", 100);
    const std::string long_name = std::string(251, 'n') + ".txt";  // 255 bytes, the most a name holds
    t.write_dense("C\\top\\names\\" + long_name, 7);
    const bool have_link = t.make_dir_link("C\\top\\to-deep", d.native("top\\deep"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(d.native("top\\fifo").c_str(), 0600), 0);
    t.write_dense("C\\top\\names\\bad\xff\xfe.txt", 5);
#endif

    const SpaceTree tree = d.build("top");
    const Index root = SpaceTree::root();
    EXPECT_EQ(tree.root_path(), "C:\\top");
    EXPECT_EQ(tree.name(root), "top");
    EXPECT_EQ(tree.kind(root), Kind::Folder);
    EXPECT_FALSE(tree.partial(root));

    // Each name once, the file with three names counted under one of them.
    std::uint64_t logical = 10000 + (64ull << 20) + 30000 + 100 + 7;
    std::uint64_t files = 5;
#ifndef _WIN32
    logical += 5;
    files += 1;
#endif
    EXPECT_EQ(tree.logical(root), logical);
    EXPECT_EQ(tree.files(root), files);
    EXPECT_EQ(tree.folders(root), 4u + 41u);  // links, elsewhere, empty, names; deep and 40 levels below it

    const Index names[] = {find(tree, "links\\first.bin"), find(tree, "links\\second.bin"),
                           find(tree, "elsewhere\\third.bin")};
    int counted = 0;
    for (Index n : names) {
        ASSERT_NE(n, SpaceTree::kNone);
        if (tree.kind(n) == Kind::File) {
            ++counted;
            EXPECT_EQ(tree.logical(n), 30000u);
            EXPECT_EQ(tree.allocated(n), allocated_on_disk(d.native("top\\links\\first.bin")));
            EXPECT_EQ(tree.hard_link_of(n), SpaceTree::kNone);
        } else {
            EXPECT_EQ(tree.kind(n), Kind::Link);
            EXPECT_EQ(tree.logical(n), 0u);
            EXPECT_EQ(tree.allocated(n), 0u);
            EXPECT_NE(tree.hard_link_of(n), SpaceTree::kNone);
            EXPECT_EQ(tree.kind(tree.hard_link_of(n)), Kind::File);
        }
    }
    EXPECT_EQ(counted, 1);

    // The room each file takes, as the file system gives it for that file.
    for (const char* name : {"dense.bin", "sparse.bin"}) {
        const Index i = find(tree, name);
        ASSERT_NE(i, SpaceTree::kNone) << name;
        EXPECT_EQ(tree.allocated(i), allocated_on_disk(d.native(std::string("top\\") + name))) << name;
    }
    EXPECT_EQ(tree.logical(find(tree, "sparse.bin")), 64ull << 20);
    EXPECT_LT(tree.allocated(find(tree, "sparse.bin")), 1u << 20);
    EXPECT_GE(tree.allocated(find(tree, "dense.bin")), 10000u);

    const Index empty = find(tree, "empty");
    EXPECT_EQ(tree.kind(empty), Kind::Folder);
    EXPECT_TRUE(tree.children(empty).empty());
    EXPECT_EQ(tree.files(empty), 0u);
    const Index bottom = find(tree, deep.substr(4) + "\\bottom.txt");
    ASSERT_NE(bottom, SpaceTree::kNone);
    EXPECT_EQ(tree.path(bottom), "C:\\" + deep + "\\bottom.txt");
    EXPECT_EQ(tree.logical(find(tree, "deep")), 100u);
    EXPECT_EQ(tree.files(find(tree, "deep")), 1u);
    EXPECT_EQ(tree.folders(find(tree, "deep")), 40u);
    EXPECT_EQ(tree.logical(find(tree, "names\\" + long_name)), 7u);

    if (have_link) {
        const Index link = find(tree, "to-deep");
        EXPECT_EQ(tree.kind(link), Kind::Link);
        EXPECT_EQ(tree.allocated(link), 0u);
        EXPECT_TRUE(tree.children(link).empty());
    }
#ifndef _WIN32
    EXPECT_EQ(tree.kind(find(tree, "fifo")), Kind::Other);
    EXPECT_EQ(tree.logical(find(tree, "names\\bad\xff\xfe.txt")), 5u);
    // The whole against du, which counts blocks the same way (each file
    // once, folders' own blocks, links never followed).
    FILE* du = ::popen(("du -sxB1 '" + d.native("top").string() + "'").c_str(), "r");
    ASSERT_NE(du, nullptr);
    unsigned long long du_bytes = 0;
    ASSERT_EQ(std::fscanf(du, "%llu", &du_bytes), 1);
    ::pclose(du);
    EXPECT_EQ(tree.allocated(root), du_bytes);
#endif
}

namespace {

// Listings given entry by entry, as a listing with details gives them: for
// figures no file system makes on demand (exact cluster counts, ties).
class ListingPlatform : public FakePlatform {
public:
    std::map<std::string, std::vector<DirEntry>> listings;

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        const auto it = listings.find(path);
        if (it == listings.end())
            return SysError{path, 3, "The system cannot find the path specified.", false};
        return it->second;
    }
    Result<FileInfo> file_info(const std::string& path) override
    {
        if (!listings.count(path))
            return SysError{path, 3, "The system cannot find the path specified.", false};
        FileInfo info;
        info.type = EntryType::Directory;
        return info;
    }
    Result<std::uint64_t> bytes_on_disk(const std::string&) override { return std::uint64_t{0}; }
};

DirEntry listed(const std::string& name, EntryType type, std::uint64_t allocated)
{
    DirEntry e;
    e.name = name;
    e.type = type;
    e.stat_ok = type == EntryType::File || type == EntryType::Directory;
    e.size = type == EntryType::File ? allocated : 0;
    e.allocated = type == EntryType::File ? allocated : 0;
    return e;
}

}  // namespace

// Times to the 100 ns Windows keeps them in, in the eight bytes an entry
// that seconds alone took: a file touched within the second it was last
// written is seen to have changed.
TEST(SpaceTree, KeepsTimesToTheStepsWindowsKeepsThemIn)
{
    Drive d;
    d.tree.write_dense("C\\top\\a.txt", 10);
    d.tree.write_dense("C\\top\\b.txt", 10);
    d.tree.write_dense("C\\top\\inner\\c.txt", 10);
    constexpr std::int64_t kSecond = 1700000000;
    d.tree.set_mtime("C\\top\\a.txt", FileTime{kSecond, 123456789});  // Windows keeps 123456700 of it
    d.tree.set_mtime("C\\top\\b.txt", FileTime{kSecond, 987654300});
    d.tree.set_mtime("C\\top\\inner\\c.txt", FileTime{kSecond, 987654200});
    for (const char* folder : {"C\\top\\inner", "C\\top"})  // older than what they hold
        d.tree.set_mtime(folder, FileTime{kSecond - 100, 0});
    const SpaceTree tree = d.build("top");
    EXPECT_EQ(tree.newest(find(tree, "a.txt")), (FileTime{kSecond, 123456700}));
    EXPECT_EQ(tree.newest(find(tree, "b.txt")), (FileTime{kSecond, 987654300}));
    // A folder's newest is its newest file's, to the step.
    EXPECT_EQ(tree.newest(find(tree, "inner")), (FileTime{kSecond, 987654200}));
    EXPECT_EQ(tree.newest(SpaceTree::root()), (FileTime{kSecond, 987654300}));
}

TEST(SpaceTree, ChildrenComeLargestOnDiskFirstAndTiesByName)
{
    ListingPlatform p;
    p.listings["C:\\t"] = {listed("b", EntryType::File, 4096),      listed("lnk", EntryType::Link, 0),
                           listed("a", EntryType::File, 4096),      listed("dir", EntryType::Directory, 0),
                           listed("big", EntryType::File, 8192),    listed("B", EntryType::File, 4096),
                           listed("e", EntryType::Directory, 0),    listed("huge-but-sparse", EntryType::File, 0)};
    p.listings["C:\\t"].back().size = 1ull << 40;  // a length with nothing held
    DirEntry mount = listed("mnt", EntryType::Other, 0);
    mount.mount_point = true;
    p.listings["C:\\t"].push_back(mount);
    p.listings["C:\\t"].push_back(listed("pipe", EntryType::Other, 0));
    p.listings["C:\\t\\dir"] = {listed("x", EntryType::File, 8192), listed("y", EntryType::File, 4096)};
    p.listings["C:\\t\\e"] = {};
    SpaceTreeBuilder builder(p);
    builder.set_method(SpaceTreeBuilder::Method::Walk);
    const auto tree = builder.build("C:\\t");
    ASSERT_TRUE(tree) << tree.error().text();

    // A folder by everything in it; equal room by name, byte by byte; what
    // holds nothing last, a long sparse file among them.
    const std::vector<std::string> expected = {"dir", "big", "B", "a", "b", "e", "huge-but-sparse", "lnk", "mnt",
                                               "pipe"};
    EXPECT_EQ(child_names(*tree, SpaceTree::root()), expected);
    EXPECT_EQ(tree->kind(find(*tree, "mnt")), Kind::MountPoint);
    EXPECT_EQ(tree->kind(find(*tree, "pipe")), Kind::Other);
    EXPECT_EQ(tree->kind(find(*tree, "lnk")), Kind::Link);
    EXPECT_EQ(tree->files(SpaceTree::root()), 7u);
    EXPECT_EQ(tree->folders(SpaceTree::root()), 2u);
    EXPECT_EQ(child_names(*tree, find(*tree, "dir")), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(tree->allocated(SpaceTree::root()), 12288u + 8192u + 3 * 4096u);
    EXPECT_EQ(tree->logical(SpaceTree::root()), 12288u + 8192u + 3 * 4096u + (1ull << 40));
}

TEST(SpaceTree, AnUnreadableFolderMakesEveryFigureAboveItALowerBound)
{
    Drive d;
    d.tree.write_dense("C\\top\\open\\a.bin", 3000);
    d.tree.write_dense("C\\top\\middle\\locked\\hidden.bin", 50000);
    d.tree.write_dense("C\\top\\middle\\seen.bin", 1000);
    d.fake.unlistable.insert("C:\\top\\middle\\locked");

    const SpaceTree tree = d.build("top");
    const Index locked = find(tree, "middle\\locked");
    ASSERT_NE(locked, SpaceTree::kNone);
    EXPECT_EQ(tree.kind(locked), Kind::UnreadableFolder);
    EXPECT_TRUE(tree.partial(locked));
    EXPECT_TRUE(tree.partial(find(tree, "middle")));
    EXPECT_TRUE(tree.partial(SpaceTree::root()));
    EXPECT_FALSE(tree.partial(find(tree, "open")));
    EXPECT_FALSE(tree.partial(find(tree, "middle\\seen.bin")));
    // What could be read, and no more: the hidden file is not guessed at.
    EXPECT_EQ(tree.logical(SpaceTree::root()), 4000u);
    EXPECT_EQ(tree.files(SpaceTree::root()), 2u);
    EXPECT_EQ(tree.folders(SpaceTree::root()), 3u);

    // A file whose size cannot be read is as unknown as a folder that
    // cannot be listed: what holds it is a lower bound.
    d.tree.write_dense("C\\top\\open\\unsized.bin", 9000);
    d.fake.size_unreadable.insert("C:\\top\\open\\unsized.bin");
    const SpaceTree unsized = d.build("top");
    EXPECT_TRUE(unsized.partial(find(unsized, "open\\unsized.bin")));
    EXPECT_TRUE(unsized.partial(find(unsized, "open")));
    EXPECT_FALSE(unsized.partial(find(unsized, "open\\a.bin")));
    EXPECT_EQ(unsized.logical(find(unsized, "open")), 3000u);

    // A root that cannot be listed is the whole tree, unreadable.
    d.fake.unlistable.insert("C:\\top");
    const SpaceTree alone = d.build("top");
    EXPECT_EQ(alone.count(), 1u);
    EXPECT_EQ(alone.kind(SpaceTree::root()), Kind::UnreadableFolder);
    EXPECT_TRUE(alone.partial(SpaceTree::root()));
}

TEST(SpaceTree, ARemovalIsTakenOffEveryFigureAboveIt)
{
    Drive d;
    d.tree.write_dense("C\\top\\a\\x.bin", 40000);
    d.tree.write_dense("C\\top\\a\\y.bin", 4000);
    d.tree.write_dense("C\\top\\b\\z.bin", 20000);
    fs::create_directories(d.native("top\\c"));
    fs::create_hard_link(d.native("top\\b\\z.bin"), d.native("top\\c\\z2.bin"));
    d.tree.write_dense("C\\top\\c\\w.bin", 100);
    d.tree.write_dense("C\\top\\locked\\q.bin", 100);
    d.fake.unlistable.insert("C:\\top\\locked");
    SpaceTree tree = d.build("top");
    const Index root = SpaceTree::root();
    const Index a = find(tree, "a"), x = find(tree, "a\\x.bin"), y = find(tree, "a\\y.bin");
    const std::uint64_t x_room = tree.allocated(x);
    const std::uint64_t logical = tree.logical(root), allocated = tree.allocated(root);
    ASSERT_EQ(logical, 40000u + 4000u + 20000u + 100u);
    ASSERT_EQ(tree.files(root), 4u);
    ASSERT_EQ(child_names(tree, root).front(), "a");

    tree.remove(x);
    EXPECT_TRUE(tree.removed(x));
    EXPECT_EQ(tree.logical(root), logical - 40000);
    EXPECT_EQ(tree.allocated(root), allocated - x_room);
    EXPECT_EQ(tree.logical(a), 4000u);
    EXPECT_EQ(tree.allocated(a), tree.allocated(y) + allocated_on_disk(d.native("top\\a")));
    EXPECT_EQ(tree.files(root), 3u);
    EXPECT_EQ(child_names(tree, a), std::vector<std::string>{"y.bin"});
    // Now smaller than the folder holding the 20000-byte file: behind it.
    const Index z_folder = tree.kind(find(tree, "b\\z.bin")) == Kind::File ? find(tree, "b") : find(tree, "c");
    EXPECT_EQ(tree.name(tree.children(root)[0]), tree.name(z_folder));

    // The counted name of the file with two goes: its room stays, under
    // the other name.
    const Index counted = tree.kind(find(tree, "b\\z.bin")) == Kind::File ? find(tree, "b\\z.bin") : find(tree, "c\\z2.bin");
    const Index other = counted == find(tree, "b\\z.bin") ? find(tree, "c\\z2.bin") : find(tree, "b\\z.bin");
    const std::uint64_t z_room = tree.allocated(counted);
    tree.remove(counted);
    EXPECT_EQ(tree.logical(root), logical - 40000);
    EXPECT_EQ(tree.allocated(root), allocated - x_room);
    EXPECT_EQ(tree.files(root), 3u);
    EXPECT_EQ(tree.kind(other), Kind::File);
    EXPECT_EQ(tree.hard_link_of(other), SpaceTree::kNone);
    EXPECT_EQ(tree.logical(other), 20000u);
    EXPECT_EQ(tree.allocated(other), z_room);
    EXPECT_EQ(tree.logical(tree.parent(other)), 20000u + (tree.name(tree.parent(other)) == "c" ? 100u : 0u));
    EXPECT_EQ(tree.name(tree.children(root)[0]), tree.name(tree.parent(other)));
    // Its last name goes: so does its room.
    tree.remove(other);
    EXPECT_EQ(tree.logical(root), logical - 40000 - 20000);
    EXPECT_EQ(tree.allocated(root), allocated - x_room - z_room);
    EXPECT_EQ(tree.files(root), 2u);

    // A folder goes with everything in it.
    const std::uint64_t folders = tree.folders(root);
    const std::uint64_t a_room = tree.allocated(a);
    tree.remove(a);
    EXPECT_TRUE(tree.removed(y));
    EXPECT_EQ(tree.logical(root), 100u);
    EXPECT_EQ(tree.allocated(root), allocated - x_room - z_room - a_room);
    EXPECT_EQ(tree.files(root), 1u);
    EXPECT_EQ(tree.folders(root), folders - 1);
    for (Index c : tree.children(root))
        EXPECT_NE(c, a);
    // Gone already: nothing changes.
    tree.remove(y);
    tree.remove(a);
    EXPECT_EQ(tree.logical(root), 100u);
    EXPECT_EQ(tree.files(root), 1u);

    // With the folder that could not be read gone, nothing below is unknown.
    ASSERT_TRUE(tree.partial(root));
    tree.remove(find(tree, "locked"));
    EXPECT_FALSE(tree.partial(root));
}

namespace {

// All that a tree shows of its entries that are still there, by path: what
// two trees must agree on whatever numbers their entries carry.
std::map<std::string, std::string> what_is_left(const SpaceTree& tree)
{
    std::map<std::string, std::string> out;
    for (Index i = 0; i < tree.count(); ++i) {
        if (tree.removed(i))
            continue;
        std::string line = std::to_string(static_cast<int>(tree.kind(i))) + " " + std::to_string(tree.logical(i)) +
                           " " + std::to_string(tree.allocated(i)) + " " + std::to_string(tree.files(i)) + " " +
                           std::to_string(tree.folders(i)) + (tree.partial(i) ? " partial" : "");
        if (tree.hard_link_of(i) != SpaceTree::kNone)
            line += " link of " + tree.path(tree.hard_link_of(i));
        for (Index c : tree.children(i))
            line += " | " + std::string(tree.name(c));
        out[tree.path(i)] = line;
    }
    return out;
}

DirEntry hard_link(const std::string& name, std::uint64_t id, std::uint64_t allocated)
{
    DirEntry e = listed(name, EntryType::File, allocated);
    e.identity_known = true;
    e.identity = FileIdentity{1, 0, id};
    e.links = 3;
    return e;
}

// A folder of many files (some the same size, so that ties are decided by
// name), a file with three names in three folders and one with two, two
// folders that cannot be read, a file whose size cannot, an empty folder.
void make_removal_fixture(ListingPlatform& p)
{
    auto& top = p.listings["C:\\t"];
    for (const char* dir : {"big", "links", "other", "pair", "pair2", "locked", "odd", "empty"})
        top.push_back(listed(dir, EntryType::Directory, 0));
    top.push_back(listed("lnk", EntryType::Link, 0));
    top.push_back(listed("top.bin", EntryType::File, 3 * 4096));
    auto& big = p.listings["C:\\t\\big"];
    for (int i = 0; i < 40; ++i)
        big.push_back(listed("f" + std::to_string(100 + i), EntryType::File, 4096u * (1 + i % 7)));
    big.push_back(listed("sub", EntryType::Directory, 0));
    p.listings["C:\\t\\big\\sub"] = {listed("s1", EntryType::File, 8192), listed("s2", EntryType::File, 4096)};
    p.listings["C:\\t\\links"] = {hard_link("a.bin", 7, 5 * 4096), listed("l1", EntryType::File, 4096)};
    p.listings["C:\\t\\other"] = {hard_link("b.bin", 7, 5 * 4096), listed("o1", EntryType::File, 2 * 4096)};
    p.listings["C:\\t\\pair"] = {hard_link("c.bin", 7, 5 * 4096), hard_link("x.bin", 9, 2 * 4096)};
    p.listings["C:\\t\\pair2"] = {hard_link("y.bin", 9, 2 * 4096), listed("deep", EntryType::Directory, 0)};
    p.listings["C:\\t\\pair2\\deep"] = {listed("locked", EntryType::Directory, 0)};
    // Neither "locked" has a listing: they cannot be read.
    DirEntry unsized = listed("unsized", EntryType::File, 0);
    unsized.stat_ok = false;
    p.listings["C:\\t\\odd"] = {unsized, listed("sized", EntryType::File, 4096)};
    p.listings["C:\\t\\empty"] = {};
}

SpaceTree build_from(ListingPlatform& p)
{
    SpaceTreeBuilder builder(p);
    builder.set_method(SpaceTreeBuilder::Method::Walk);
    auto tree = builder.build("C:\\t");
    if (!tree)
        throw std::runtime_error(tree.error().text());
    return std::move(*tree);
}

std::vector<std::string> big_files(int from, int to)
{
    std::vector<std::string> out;
    for (int i = from; i < to; ++i)
        out.push_back("big\\f" + std::to_string(100 + i));
    return out;
}

}  // namespace

// Many entries at once leave the tree as they would one by one, in one
// pass over each folder they leave.
TEST(SpaceTree, ManyRemovalsAtOnceLeaveTheTreeAsOneByOne)
{
    std::vector<std::string> big_emptied = big_files(0, 40);
    big_emptied.insert(big_emptied.end(), {"big\\sub\\s1", "big\\sub\\s2", "big\\sub"});
    std::vector<std::string> big_and_all_in_it = big_emptied;
    big_and_all_in_it.insert(big_and_all_in_it.begin() + 10, "big");
    const struct Case {
        const char* what;
        std::vector<std::string> gone;
    } cases[] = {
        {"a few files of a large folder", {"big\\f103", "big\\f117", "big\\f139", "big\\f100"}},
        {"most of a large folder, its sizes now tied with others", big_files(3, 38)},
        {"a folder emptied entirely, the folder staying", big_emptied},
        {"a folder with everything in it, each named too", big_and_all_in_it},
        {"the counted name of a file with three", {"links\\a.bin"}},
        {"two of three names, the counted one first", {"links\\a.bin", "other\\b.bin"}},
        {"two of three names, the last one stays", {"pair\\c.bin", "links\\a.bin"}},
        {"every name of a file", {"links\\a.bin", "other\\b.bin", "pair\\c.bin"}},
        {"a name that was not the counted one", {"other\\b.bin"}},
        {"folders holding names of two files", {"pair", "links"}},
        {"the folder that could not be read", {"locked"}},
        {"one that could not be read, deeper down", {"pair2\\deep\\locked"}},
        {"the file whose size is unknown", {"odd\\unsized"}},
        {"a known file beside it: still partial", {"odd\\sized"}},
        {"repeated, and a file in a folder named too", {"odd", "odd\\sized", "odd", "big\\f101", "big\\f101"}},
        {"a link, an empty folder and a file at the top", {"lnk", "empty", "top.bin"}},
        {"of every kind at once",
         {"big\\f105", "big\\sub", "links\\a.bin", "pair2\\y.bin", "locked", "odd\\unsized", "empty", "lnk"}},
        {"the whole tree", {""}},
    };
    for (const Case& c : cases) {
        ListingPlatform p;
        make_removal_fixture(p);
        SpaceTree one_by_one = build_from(p);
        SpaceTree at_once = build_from(p);
        ASSERT_EQ(what_is_left(one_by_one), what_is_left(at_once));
        // The names of the file with three as the cases take them.
        ASSERT_EQ(at_once.kind(find(at_once, "links\\a.bin")), Kind::File);
        ASSERT_EQ(at_once.hard_link_of(find(at_once, "pair\\c.bin")), find(at_once, "links\\a.bin"));
        ASSERT_TRUE(at_once.partial(find(at_once, "pair2")));
        std::vector<Index> singly, entries;
        for (const std::string& path : c.gone) {
            singly.push_back(find(one_by_one, path));
            entries.push_back(find(at_once, path));
            ASSERT_NE(singly.back(), SpaceTree::kNone) << c.what << ": " << path;
            ASSERT_NE(entries.back(), SpaceTree::kNone) << c.what << ": " << path;
        }
        for (const Index a : singly)
            one_by_one.remove(a);
        at_once.remove_many(entries);
        EXPECT_EQ(what_is_left(at_once), what_is_left(one_by_one)) << c.what;
        for (const Index b : entries)
            EXPECT_TRUE(at_once.removed(b)) << c.what << ": " << at_once.path(b);
    }
}

// The same on trees made at random: folders in folders, sizes with many
// ties, files with names in several folders, and any mix of entries taken.
TEST(SpaceTree, ManyRemovalsAtOnceOnGeneratedTrees)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        std::uint64_t state = seed;
        const auto next = [&state](std::uint32_t below) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<std::uint32_t>(state >> 33) % below;
        };
        ListingPlatform p;
        std::vector<std::string> folders{"C:\\t"};
        p.listings["C:\\t"];
        for (int f = 0; f < 25; ++f) {
            const std::string up = folders[next(static_cast<std::uint32_t>(folders.size()))];
            const std::string name = "d" + std::to_string(f);
            p.listings[up].push_back(listed(name, EntryType::Directory, 0));
            folders.push_back(up + "\\" + name);
            p.listings[folders.back()];
        }
        for (int i = 0; i < 200; ++i) {
            std::vector<DirEntry>& in = p.listings[folders[next(static_cast<std::uint32_t>(folders.size()))]];
            const std::string name = "f" + std::to_string(i);
            const std::uint64_t room = 4096u * (1 + next(4));
            in.push_back(next(5) == 0 ? hard_link(name, 100 + next(6), room) : listed(name, EntryType::File, room));
        }
        SpaceTree one_by_one = build_from(p);
        SpaceTree at_once = build_from(p);
        ASSERT_EQ(what_is_left(one_by_one), what_is_left(at_once)) << seed;
        std::vector<Index> entries;
        for (int k = 0; k < 60; ++k)
            entries.push_back(1 + next(static_cast<std::uint32_t>(at_once.count() - 1)));
        // The same entries in both: both trees number them alike.
        for (const Index e : entries) {
            ASSERT_EQ(one_by_one.path(e), at_once.path(e));
            one_by_one.remove(e);
        }
        at_once.remove_many(entries);
        EXPECT_EQ(what_is_left(at_once), what_is_left(one_by_one)) << "seed " << seed;
    }
}

TEST(SpaceTreeBuilder, TellsHowFarItIsAndStopsWhenCancelled)
{
    Drive d;
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 3000; ++i)
            d.tree.write_dense("C\\top\\f" + std::to_string(f) + "\\" + std::to_string(i), 0);
    std::vector<SpaceTreeBuilder::Progress> told;
    SpaceTreeBuilder builder(d.fake);
    builder.set_method(SpaceTreeBuilder::Method::Walk);
    builder.set_progress_sink([&](const SpaceTreeBuilder::Progress& p) { told.push_back(p); });
    const auto tree = builder.build("C:\\top");
    ASSERT_TRUE(tree) << tree.error().text();
    ASSERT_GE(told.size(), 3u);
    for (std::size_t i = 1; i + 1 < told.size(); ++i)
        EXPECT_GT(told[i].entries, told[i - 1].entries);
    EXPECT_EQ(told.back().entries, tree->count() - 1);
    EXPECT_EQ(told.back().folder, "C:\\top");
    EXPECT_EQ(told.front().folder.rfind("C:\\top\\f", 0), 0u) << told.front().folder;

    // Cancelled at the first word of progress: no tree at all, not a part
    // of one passed off as the whole.
    std::atomic<bool> cancel{false};
    SpaceTreeBuilder stopped(d.fake);
    stopped.set_method(SpaceTreeBuilder::Method::Walk);
    stopped.set_cancel_flag(&cancel);
    int progress_after_cancel = 0;
    stopped.set_progress_sink([&](const SpaceTreeBuilder::Progress&) {
        progress_after_cancel += cancel.load();
        cancel = true;
    });
    const auto none = stopped.build("C:\\top");
    ASSERT_FALSE(none);
    EXPECT_NE(none.error().message.find("cancelled"), std::string::npos) << none.error().text();
    EXPECT_EQ(progress_after_cancel, 0);
}

namespace {

constexpr std::int64_t kTicks2020 = 132223104000000000;  // 2020-01-01 in FILETIME steps

void add_entry(VolumeListing& table, std::uint64_t id, std::uint64_t parent, const std::string& name, EntryType type,
               std::uint64_t size = 0, std::uint64_t allocated = 0, std::uint32_t attributes = 0)
{
    table.names() += name;
    table.add(id, 1, parent, type, size, allocated, kTicks2020, attributes);
}

}  // namespace

// The drive's own table, as the system reads it from the disk: the same
// tree as a walk would give, with the table's own figures.
TEST(SpaceTreeBuilder, FromTheDrivesTable)
{
    Drive d;
    d.tree.write_dense("C\\Users\\me\\a.bin", 1000);
    fs::create_hard_link(d.native("Users\\me\\a.bin"), d.native("Users\\b.bin"));
    d.tree.write_file("C\\Users\\cloud.bin", 10u << 20);
    d.tree.write_file("C\\Users\\fetched when opened.bin", 5u << 20);
    d.tree.write_dense("C\\Users\\twice\\inside.bin", 10);
    d.tree.write_dense("C\\again\\twice\\inside.bin", 10);
    VolumeListing table(5, 77, true);
    add_entry(table, 16, 5, "Users", EntryType::Directory);
    add_entry(table, 17, 16, "me", EntryType::Directory);
    add_entry(table, 18, 17, "a.bin", EntryType::File, 1000, 4096);
    add_entry(table, 18, 16, "b.bin", EntryType::File, 1000, 4096);
    // Placeholders, as their attributes say: what was fetched is here.
    add_entry(table, 19, 16, "cloud.bin", EntryType::File, 10u << 20, 65536, kAttributeRecallOnDataAccess);
    add_entry(table, 20, 16, "fetched when opened.bin", EntryType::File, 5u << 20, 65536, kAttributeRecallOnOpen);
    // Reached from no folder of the drive: never listed by a walk either.
    add_entry(table, 21, 40, "orphan", EntryType::Directory);
    add_entry(table, 22, 21, "lost.bin", EntryType::File, 999, 4096);
    // A damaged table naming one folder twice: entered once.
    add_entry(table, 23, 5, "again", EntryType::Directory);
    add_entry(table, 24, 16, "twice", EntryType::Directory);
    add_entry(table, 25, 24, "inside.bin", EntryType::File, 10, 4096);
    add_entry(table, 24, 23, "twice", EntryType::Directory);
    d.fake.whole_drive_tables.insert_or_assign("C:\\", table);

    SpaceTreeBuilder builder(d.fake);
    builder.set_method(SpaceTreeBuilder::Method::Table);
    const auto whole = builder.build("C:\\");
    ASSERT_TRUE(whole) << whole.error().text();
    EXPECT_EQ(builder.used(), SpaceTreeBuilder::Method::Table);
    const SpaceTree& t = *whole;
    EXPECT_EQ(t.name(SpaceTree::root()), "C:\\");
    EXPECT_EQ(t.count(), 11u);  // the root and ten entries: nothing of the orphan
    EXPECT_EQ(find(t, "orphan"), SpaceTree::kNone);
    EXPECT_EQ(t.logical(SpaceTree::root()), 1000u + (10u << 20) + (5u << 20) + 10u);
    EXPECT_EQ(t.allocated(SpaceTree::root()), 4096u + 65536u + 4096u);
    EXPECT_EQ(t.allocated(find(t, "Users\\cloud.bin")), 65536u);
    EXPECT_EQ(t.allocated(find(t, "Users\\fetched when opened.bin")), 0u);
    EXPECT_EQ(t.files(SpaceTree::root()), 4u);
    const Index a = find(t, "Users\\me\\a.bin"), b = find(t, "Users\\b.bin");
    ASSERT_NE(a, SpaceTree::kNone);
    ASSERT_NE(b, SpaceTree::kNone);
    EXPECT_EQ((t.kind(a) == Kind::File) + (t.kind(b) == Kind::File), 1);
    EXPECT_EQ(t.hard_link_of(t.kind(a) == Kind::File ? b : a), t.kind(a) == Kind::File ? a : b);
    // One of the two names of the folder is the folder; the other holds nothing.
    const Index twice = find(t, "Users\\twice"), twice_again = find(t, "again\\twice");
    ASSERT_NE(twice, SpaceTree::kNone);
    ASSERT_NE(twice_again, SpaceTree::kNone);
    EXPECT_EQ((t.kind(twice) == Kind::Folder) + (t.kind(twice_again) == Kind::Folder), 1);
    EXPECT_EQ(t.children(twice).size() + t.children(twice_again).size(), 1u);
    EXPECT_EQ(t.newest(a)->seconds, 1577836800);

    // A folder of the drive: the table's part below it.
    const auto users = builder.build("C:\\Users");
    ASSERT_TRUE(users) << users.error().text();
    EXPECT_EQ(users->name(SpaceTree::root()), "Users");
    // Seen from here, the folder named twice is met once.
    EXPECT_EQ(users->logical(SpaceTree::root()), 1000u + (10u << 20) + (5u << 20) + 10u);
    EXPECT_EQ(users->path(find(*users, "me\\a.bin")), "C:\\Users\\me\\a.bin");
    const auto file = builder.build("C:\\Users\\b.bin");
    ASSERT_TRUE(file) << file.error().text();
    EXPECT_EQ(file->count(), 1u);
    EXPECT_EQ(file->kind(SpaceTree::root()), Kind::File);
    EXPECT_EQ(file->logical(SpaceTree::root()), 1000u);
}

TEST(SpaceTreeBuilder, WithoutATableTheWalkAndWhy)
{
    Drive d;
    d.tree.write_dense("C\\Users\\a.bin", 1000);
    d.fake.whole_drive_refused = "the process is not elevated";
    SpaceTreeBuilder builder(d.fake);
    const auto walked = builder.build("C:\\Users");
    ASSERT_TRUE(walked) << walked.error().text();
    EXPECT_EQ(builder.used(), SpaceTreeBuilder::Method::Walk);
    EXPECT_EQ(builder.walk_reason(), "the process is not elevated");
    EXPECT_EQ(walked->logical(SpaceTree::root()), 1000u);

    builder.set_method(SpaceTreeBuilder::Method::Table);
    const auto refused = builder.build("C:\\Users");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("the process is not elevated"), std::string::npos);

    // A table that does not hold the folder (made before it was): the walk.
    d.fake.whole_drive_refused.reset();
    VolumeListing table(5, 77, true);
    add_entry(table, 16, 5, "Other", EntryType::Directory);
    d.fake.whole_drive_tables.insert_or_assign("C:\\", table);
    builder.set_method(SpaceTreeBuilder::Method::Auto);
    const auto fallback = builder.build("C:\\Users");
    ASSERT_TRUE(fallback) << fallback.error().text();
    EXPECT_EQ(builder.used(), SpaceTreeBuilder::Method::Walk);
    EXPECT_EQ(fallback->logical(SpaceTree::root()), 1000u);
    EXPECT_FALSE(builder.walk_reason().empty());

    builder.set_method(SpaceTreeBuilder::Method::Walk);
    EXPECT_FALSE(builder.build("C:\\nothing here"));
}
