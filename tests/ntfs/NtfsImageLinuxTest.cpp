/*
 * Compares two ways of listing an NTFS image on Linux: reading its file table directly, and
 * walking the same image through an ntfs-3g mount. The image tests skip when the images are
 * absent, then mount one, map a drive letter onto the mount folder and ask for a whole-drive
 * listing, which gives either a table or a reason to walk instead. Listings are turned into maps
 * keyed by Windows path, so order plays no part and a difference is reported with its path. Later
 * tests put the same comparison under the duplicate search, the size tree and the large-file scan.
 * The mount object must outlive whatever reads through its folder, since its destructor unmounts
 * the image.
 */
#ifndef _WIN32

#include "DirectoryWalk.h"
#include "DiskCleaner.h"
#include "DuplicateFinder.h"
#include "SpaceTreeBuilder.h"
#include "FakePlatform.h"
#include "LinuxMountTable.h"
#include "LinuxPlatform.h"
#include "LinuxVolumeSource.h"
#include "MftReader.h"
#include "ProgramRun.h"
#include "RemovalGate.h"
#include "VolumeListingPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {
namespace {

using testing::run_program;
using testing::shell_quote;

// Folder of the images, fixed at compile time through the macro; file names are appended with a
// leading slash.
const std::string kImages = SORVANE_NTFS_IMAGES;

// Skips the test, saying why, when the images could not be made here.
#define REQUIRE_IMAGES()                                                                   \
    do {                                                                                   \
        std::ifstream why(kImages + "/skip-reason");                                       \
        std::string reason;                                                                \
        if (why && std::getline(why, reason))                                              \
            GTEST_SKIP() << reason;                                                        \
        if (::access((kImages + "/features.img").c_str(), R_OK) != 0)                      \
            GTEST_SKIP() << "no images: run the ntfs_images_make test first";              \
    } while (0)

// An image mounted read-only through ntfs-3g for the life of the object.
class Mounted {
public:
    // A constructor has no result to return, so a failure shows as ok() == false: callers assert
    // on ok() before they use dir().
    explicit Mounted(const std::string& image)
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/sorvane-ntfs-XXXXXX";
        if (!::mkdtemp(folder))
            return;
        // Set before the mount is tried, so the destructor removes the folder even when ntfs-3g
        // fails.
        dir_ = folder;
        // Mounted read-only, so the image stays as it was made. The 2>&1 brings ntfs-3g's messages
        // into run.out, which the tests print when ok() is false.
        const auto run = run_program("ntfs-3g -o ro,streams_interface=windows " + shell_quote(image) + " " +
                                     shell_quote(dir_) + " 2>&1");
        mounted_ = run.status == 0;
        error_ = run.out;
    }
    ~Mounted()
    {
        // The unmount has to come before the rmdir, which fails on a mount point. If the plain
        // umount fails, for example because something still holds the mount busy, umount -l
        // detaches it lazily.
        if (mounted_)
            run_program("umount " + shell_quote(dir_) + " 2>&1 || umount -l " + shell_quote(dir_));
        // rmdir takes away an empty folder and nothing else, so a mount that is still in place
        // costs a leftover folder and not its contents.
        if (!dir_.empty())
            ::rmdir(dir_.c_str());
    }
    bool ok() const { return mounted_; }
    const std::string& dir() const { return dir_; }
    const std::string& error() const { return error_; }

private:
    std::string dir_;
    std::string error_;
    bool mounted_ = false;
};

std::string join(const std::string& folder, const std::string& name)
{
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

std::map<std::string, VolumeEntry> table_by_path(const VolumeListing& listing)
{
    // An entry for which no path can be built is left out of the map. A path that turns up twice
    // fails the test, and the first entry stays.
    std::map<std::string, VolumeEntry> out;
    const VolumeListingPaths paths(listing, "C:\\");
    for (std::size_t i = 0; i < listing.size(); ++i) {
        if (auto p = paths.path(i)) {
            EXPECT_TRUE(out.emplace(*p, listing.entry(i)).second) << "listed twice: " << *p;
        }
    }
    return out;
}

std::map<std::string, DirEntry> walk_by_path(LinuxPlatform& platform)
{
    std::map<std::string, DirEntry> out;
    // The walk hands over subfolders, files and others in separate lists; all go into one map, as
    // the table has no such split. The visited folder itself is not added, so the root gets no
    // entry and a subfolder comes in through its parent's list.
    DirectoryWalk(platform, true).top_down("C:\\", [&](DirectoryWalk::Directory& d) {
        for (const auto* list : {&d.subdirs, &d.files, &d.others})
            for (const DirEntry& e : *list)
                out.emplace(join(d.path, e.name), e);
        return true;
    });
    return out;
}

std::string native_of(const std::string& mount, const std::string& windows)
{
    // Drops the drive letter and colon, keeping the backslash after them as the separator: with
    // the mount at /tmp/m, C:\links\target.bin becomes /tmp/m/links/target.bin. A path shorter
    // than two characters would make substr throw.
    std::string rest = windows.substr(2);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    return mount + rest;
}

// The table's listing of the mounted image against the walk of it: the same
// paths, kinds, sizes, times and read-only marks, the same file identities,
// and the space on disk where ntfs-3g reports it the same way.
void expect_table_equals_walk(const Mounted& m, std::size_t* files_compared = nullptr)
{
    LinuxPlatform platform(DriveMap::parse("C=" + m.dir()));
    const WholeDriveListing whole = platform.list_whole_drive("C:\\", nullptr);
    // A fatal assertion in a helper returns from the helper alone. The caller runs on with its
    // file count still 0, so a minimum checked there fails as well.
    ASSERT_TRUE(whole.table) << whole.walk_reason;
    const auto table = table_by_path(*whole.table);
    const auto walked = walk_by_path(platform);

    // Two passes, one for each direction, so that an entry missing on either side is reported by
    // its path.
    for (const auto& [path, e] : walked)
        EXPECT_TRUE(table.count(path)) << "walked, not in the table: " << path;
    for (const auto& [path, e] : table)
        EXPECT_TRUE(walked.count(path)) << "in the table, not walked: " << path;

    std::size_t files = 0;
    for (const auto& [path, t] : table) {
        const auto w = walked.find(path);
        // Already reported by the pass above; going on would dereference the end iterator.
        if (w == walked.end())
            continue;
        EXPECT_EQ(static_cast<int>(t.type), static_cast<int>(w->second.type)) << path;
        // lstat and not stat: for a link, the identity to compare is that of the link itself and
        // not of its target.
        struct stat st {};
        ASSERT_EQ(::lstat(native_of(m.dir(), path).c_str(), &st), 0) << path;
        // The table's identity must equal the device and inode numbers the mount reports, so that
        // one file is recognized as the same whichever way it was listed.
        EXPECT_EQ(t.identity.volume, static_cast<std::uint64_t>(st.st_dev)) << path;
        EXPECT_EQ(t.identity.id_low, static_cast<std::uint64_t>(st.st_ino)) << path;
        // Folders and links are compared by kind and identity alone; sizes, times and room on disk
        // are checked for plain files.
        if (t.type != EntryType::File)
            continue;
        ++files;
        ASSERT_TRUE(w->second.stat_ok) << path;
        EXPECT_EQ(t.size, w->second.size) << path;
        EXPECT_EQ(t.mtime, w->second.mtime) << path;
        // ntfs-3g counts the main stream's clusters, and for data that lies
        // inside the record (which holds no cluster) its length in blocks.
        const std::uint64_t blocks = static_cast<std::uint64_t>(st.st_blocks) * 512;
        // No clusters and a small size mean data kept inside the record. Its length is then
        // expected rounded up to 512-byte blocks: 700 bytes give (700 + 511) / 512 * 512 = 1024,
        // and an empty file gives 0.
        if (t.allocated == 0 && t.size <= 4096) {
            EXPECT_EQ(blocks, (t.size + 511) / 512 * 512) << path;
        } else if (path.find("streams.txt") == std::string::npos) {
            // streams.txt is left out because the table adds the clusters of its named stream,
            // while st_blocks covers the main one.
            EXPECT_EQ(t.allocated, blocks) << path;
        }
    }
    if (files_compared)
        *files_compared = files;
}

TEST(NtfsImage, TheTableListsWhatTheWalkFinds)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/features.img");
    ASSERT_TRUE(m.ok()) << m.error();
    std::size_t files = 0;
    expect_table_equals_walk(m, &files);
    // A lower bound on the count, so that two listings that are both nearly empty cannot pass as
    // equal.
    EXPECT_GT(files, 250u);
}

TEST(NtfsImage, FourKiBSectors)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/features-4k.img");
    ASSERT_TRUE(m.ok()) << m.error();
    expect_table_equals_walk(m);
    // Opens the image file itself beside the mount, because the geometry is asked of the reader
    // and not of the platform.
    auto source = LinuxVolumeSource::open(kImages + "/features-4k.img");
    ASSERT_TRUE(source);
    mft::MftReader reader(**source);
    ASSERT_TRUE(reader.read());
    EXPECT_EQ(reader.geometry().bytes_per_sector, 4096u);
    EXPECT_EQ(reader.geometry().bytes_per_record, 4096u);  // eight strides, each with its fixup
}

TEST(NtfsImage, ATableInManyPieces)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/many.img");
    ASSERT_TRUE(m.ok()) << m.error();
    std::size_t files = 0;
    expect_table_equals_walk(m, &files);
    EXPECT_GT(files, 28000u);
    auto source = LinuxVolumeSource::open(kImages + "/many.img");
    ASSERT_TRUE(source);
    mft::MftReader reader(**source);
    ASSERT_TRUE(reader.read());
    // Makes sure the image really has its table in several pieces; with a single piece the
    // comparison above would pass without testing that case.
    EXPECT_GT(reader.statistics().table_pieces, 1u);
}

// The particular things a reader gets wrong, each looked at on its own.
TEST(NtfsImage, WhatTripsParsers)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/features.img");
    ASSERT_TRUE(m.ok()) << m.error();
    LinuxPlatform platform(DriveMap::parse("C=" + m.dir()));
    const WholeDriveListing whole = platform.list_whole_drive("C:\\", nullptr);
    ASSERT_TRUE(whole.table) << whole.walk_reason;
    const auto t = table_by_path(*whole.table);

    // 221 names of one file, most of them in extension records.
    std::size_t links = 0;
    // Hard links share one file record, so the names of a file are the entries with the same id.
    for (const auto& [path, e] : t)
        if (e.id == t.at("C:\\links\\target.bin").id)
            ++links;
    EXPECT_EQ(links, 221u);
    EXPECT_EQ(t.at("C:\\links\\target.bin").size, 5000u);
    // The long name is listed, its DOS alias is not.
    EXPECT_TRUE(t.count("C:\\A long file name.txt"));
    EXPECT_FALSE(t.count("C:\\ALONGF~1.TXT"));
    EXPECT_FALSE(t.count("C:\\PROGRA~1"));
    // Sparse: the clusters it holds, not the size it spans.
    EXPECT_EQ(t.at("C:\\sparse.bin").size, 20u << 20);
    // 20 MiB long (20 << 20 = 20971520 bytes), yet a single 4096-byte cluster is held.
    EXPECT_EQ(t.at("C:\\sparse.bin").allocated, 4096u);
    EXPECT_NE(t.at("C:\\sparse.bin").attributes & 0x200, 0u);
    // Compressed: fewer clusters than bytes.
    const VolumeEntry& text = t.at("C:\\compressed\\text.txt");
    EXPECT_EQ(text.size, 210000u);
    EXPECT_LT(text.allocated, 100000u);
    EXPECT_NE(text.attributes & 0x800, 0u);
    // Named streams count on disk: 3000 bytes in one cluster, 20000 in five.
    EXPECT_EQ(t.at("C:\\streams.txt").size, 3000u);
    EXPECT_EQ(t.at("C:\\streams.txt").allocated, 4096u + 20480u);
    // Links and junctions are leaves: nothing below them.
    EXPECT_EQ(t.at("C:\\symbolic link").type, EntryType::Link);
    EXPECT_EQ(t.at("C:\\junction").type, EntryType::Link);
    // rfind with position 0 tests for a prefix and looks nowhere else. The trailing backslash in
    // the prefix lets the junction's own entry pass.
    for (const auto& [path, e] : t)
        EXPECT_NE(path.rfind("C:\\junction\\", 0), 0u) << path;
    // Deleted files are gone, the others are there.
    EXPECT_FALSE(t.count("C:\\deleted\\file 000.bin"));
    EXPECT_FALSE(t.count("C:\\deleted\\file 001.bin"));  // removed after everything else
    EXPECT_FALSE(t.count("C:\\deleted\\gone"));
    EXPECT_TRUE(t.count("C:\\deleted\\file 002.bin"));
    // A file with one link left: one entry.
    EXPECT_FALSE(t.count("C:\\links\\few.bin"));
    std::size_t few = 0;
    // Adds 0 or 1 for each path. The text is sought in the whole path, so a folder of that name
    // would count along with what lies below it.
    for (const auto& [path, e] : t)
        few += path.find("long name long name") != std::string::npos;
    EXPECT_EQ(few, 8u);
    EXPECT_TRUE(t.count("C:\\中文文件夹\\报告.txt"));
    EXPECT_TRUE(t.count("C:\\emoji 😀 name.txt"));
    // Attributes as Windows keeps them (ntfs-3g shows no read-only mode).
    EXPECT_EQ(t.at("C:\\read only.txt").attributes & 0x21, 0x21u);
    EXPECT_EQ(t.at("C:\\links").attributes & 0x10, 0x10u);
}

TEST(NtfsImage, ADamagedRecordSendsTheCallerToTheWalk)
{
    REQUIRE_IMAGES();
    // Works on a copy, since the other tests read features.img and need it whole. The sparse copy
    // keeps long runs of zeros from taking disk space.
    const std::string copy = kImages + "/damaged.img";
    ASSERT_EQ(run_program("cp --sparse=always " + shell_quote(kImages + "/features.img") + " " + shell_quote(copy)).status,
              0);
    // Declared outside the block because it is needed after it. The end of the block closes the
    // source and flushes the stream, so the damage is in the file before the copy is mounted.
    std::uint64_t record = 0;
    {
        auto source = LinuxVolumeSource::open(copy);
        ASSERT_TRUE(source);
        mft::MftReader reader(**source);
        auto listing = reader.read();
        ASSERT_TRUE(listing);
        const auto t = table_by_path(*listing);
        // The entry's id serves as the record number. The offset below counts that many records on
        // from the table's first cluster, which holds as long as the record lies in the first
        // piece of the table. The 510 added at the end reaches the last two bytes of a 512-byte
        // stride, where the sequence number is checked.
        record = t.at("C:\\big.bin").id;
        // Tear the record: the end of its first stride no longer carries
        // the update sequence number.
        const std::uint64_t offset = reader.geometry().mft_cluster * reader.geometry().bytes_per_cluster +
                                     record * reader.geometry().bytes_per_record + 510;
        // Opened for both reading and writing, which keeps the existing content; output mode alone
        // would truncate the image.
        std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(static_cast<std::streamoff>(offset));
        char c = 0;
        f.read(&c, 1);
        // An XOR with a nonzero value changes the byte whatever it held, where a fixed value might
        // happen to match it.
        c = static_cast<char>(c ^ 0x5A);
        // The read moved the position one byte on, and a stream also needs a seek between reading
        // and writing.
        f.seekp(static_cast<std::streamoff>(offset));
        f.write(&c, 1);
    }
    // The mount is expected to succeed in spite of the torn record, so the refusal below comes
    // from reading the table.
    Mounted m(copy);
    ASSERT_TRUE(m.ok()) << m.error();
    LinuxPlatform platform(DriveMap::parse("C=" + m.dir()));
    const WholeDriveListing whole = platform.list_whole_drive("C:\\", nullptr);
    EXPECT_FALSE(whole.table);
    // The reason has to name the torn record, which ties the refusal to this damage and not to
    // some other obstacle.
    EXPECT_NE(whole.walk_reason.find("record " + std::to_string(record)), std::string::npos) << whole.walk_reason;
    ::unlink(copy.c_str());
}

TEST(NtfsImage, OnlyTheWholeMountIsListedFromItsTable)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/features.img");
    ASSERT_TRUE(m.ok()) << m.error();
    {
        // The drive is a folder inside the mount, while the table describes the whole volume: its
        // paths would not start at this drive's root.
        LinuxPlatform inside(DriveMap::parse("C=" + m.dir() + "/links"));
        const WholeDriveListing whole = inside.list_whole_drive("C:\\", nullptr);
        EXPECT_FALSE(whole.table);
        EXPECT_NE(whole.walk_reason.find("not the root"), std::string::npos) << whole.walk_reason;
    }
    {
        // A drive inside the drive is a leaf to the walk, unknown to the table.
        LinuxPlatform nested(DriveMap::parse("C=" + m.dir() + ";D=" + m.dir() + "/links"));
        EXPECT_FALSE(nested.list_whole_drive("C:\\", nullptr).table);
    }
    {
        // Some reason must be given, but its wording is left open, since what /tmp lies on differs
        // between machines.
        LinuxPlatform plain(DriveMap::parse("C=/tmp"));
        const WholeDriveListing whole = plain.list_whole_drive("C:\\", nullptr);
        EXPECT_FALSE(whole.table);
        EXPECT_FALSE(whole.walk_reason.empty());
    }
    // Something mounted inside the drive: the walk never enters it, the
    // table would list what lies under it.
    char other[] = "/tmp/sorvane-ntfs-bind-XXXXXX";
    ASSERT_TRUE(::mkdtemp(other));
    // Needs the right to mount. The image is mounted read-only, but a bind mount over an existing
    // folder writes nothing to it.
    ASSERT_EQ(run_program("mount --bind " + shell_quote(other) + " " + shell_quote(m.dir() + "/empty folder")).status,
              0);
    LinuxPlatform platform(DriveMap::parse("C=" + m.dir()));
    const WholeDriveListing whole = platform.list_whole_drive("C:\\", nullptr);
    // Undone before the test ends: a mount still in place here would keep the image busy when its
    // own destructor unmounts it, and the rmdir of the bound folder comes after.
    run_program("umount " + shell_quote(m.dir() + "/empty folder"));
    ::rmdir(other);
    EXPECT_FALSE(whole.table);
    EXPECT_NE(whole.walk_reason.find("mounted inside"), std::string::npos) << whole.walk_reason;
}

TEST(NtfsImage, TheFakeAndTheGatePassTheTableOn)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/features.img");
    ASSERT_TRUE(m.ok()) << m.error();
    testing::FakePlatform fake(std::make_unique<LinuxPlatform>(DriveMap::parse("C=/;N=" + m.dir())));
    fake.map_drive('C', "N:\\");
    fake.map_drive('D', "N:\\links");
    RemovalGate gate(fake);
    const WholeDriveListing whole = gate.list_whole_drive("C:\\", nullptr);
    ASSERT_TRUE(whole.table) << whole.walk_reason;
    EXPECT_TRUE(table_by_path(*whole.table).count("C:\\links\\target.bin"));
    EXPECT_FALSE(gate.list_whole_drive("D:\\", nullptr).table);  // a folder of a volume has no table of its own
    // Makes the fake refuse its table with this text, which the gate must hand on word for word.
    fake.whole_drive_refused = "not elevated";
    const WholeDriveListing refused = gate.list_whole_drive("C:\\", nullptr);
    EXPECT_FALSE(refused.table);
    EXPECT_EQ(refused.walk_reason, "not elevated");
}

// The duplicate search of the whole drive reads the table and finds what
// the walk finds, but for a file kept offline: the stand-in's walk cannot
// tell one, the table's attributes do, and it is never opened.
TEST(NtfsImage, TheDuplicateSearchOfTheWholeDriveReadsItsTable)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/copies.img");
    ASSERT_TRUE(m.ok()) << m.error();
    testing::FakePlatform fake(std::make_unique<LinuxPlatform>(DriveMap::parse("C=/;N=" + m.dir())));
    fake.map_drive('D', "N:\\");
    std::vector<std::string> opened;
    // Records the paths opened through the fake, so that the test can tell what the search read
    // and not just what it found.
    fake.before_open = [&opened](const std::string& path) { opened.push_back(path); };
    std::vector<std::string> notes;
    const auto search = [&] {
        // Cleared at the start of each search, so the list holds the paths of the latest one.
        opened.clear();
        DuplicateFinder::Options options;
        options.drive_listing = [&notes](const DuplicateFinder::DriveListing& d) {
            notes.push_back(d.drive + (d.from_table ? " table" : " walk"));
        };
        const DuplicateFinder::Outcome found = DuplicateFinder(fake, options).find({"D:\\"});
        std::vector<std::vector<std::string>> groups;
        for (const DuplicateGroup& g : found.groups) {
            groups.emplace_back();
            for (const DuplicateCopy& c : g.files)
                groups.back().push_back(c.path);
        }
        return groups;
    };
    const auto tabled = search();
    // Has to be worked out before the second search, which clears the list of opened paths.
    const bool offline_opened = std::find(opened.begin(), opened.end(), "D:\\copies\\offline.txt") != opened.end();
    fake.whole_drive_refused = "asked for the walk";
    const auto walked = search();

    // One note for each search, in order. Without this check, a first search that had quietly
    // fallen back to the walk could go unnoticed.
    EXPECT_EQ(notes, (std::vector<std::string>{"D:\\ table", "D:\\ walk"}));
    using Groups = std::vector<std::vector<std::string>>;
    // Compared as nested lists, so the order of the groups and of the copies within them counts
    // too.
    EXPECT_EQ(tabled, (Groups{{"D:\\copies\\big 1.bin", "D:\\copies\\sub\\big 2.bin"},
                              {"D:\\copies\\a hard link.txt", "D:\\copies\\b.txt", "D:\\copies\\sub\\c.txt"}}));
    EXPECT_FALSE(offline_opened);
    EXPECT_EQ(walked, (Groups{{"D:\\copies\\big 1.bin", "D:\\copies\\sub\\big 2.bin"},
                              {"D:\\copies\\a hard link.txt", "D:\\copies\\b.txt", "D:\\copies\\offline.txt",
                               "D:\\copies\\sub\\c.txt"}}));
}

TEST(NtfsImage, ARaisedCancelFlagEndsTheReading)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/features.img");
    ASSERT_TRUE(m.ok()) << m.error();
    LinuxPlatform platform(DriveMap::parse("C=" + m.dir()));
    // Raised before the reading starts, so the outcome does not depend on timing.
    const std::atomic<bool> cancel{true};
    const WholeDriveListing whole = platform.list_whole_drive("C:\\", &cancel);
    EXPECT_FALSE(whole.table);
    EXPECT_NE(whole.walk_reason.find("canceled"), std::string::npos) << whole.walk_reason;
}

namespace {

// Every entry of a size tree by its path.
std::map<std::string, SpaceTree::Index> tree_by_path(const SpaceTree& tree)
{
    // An index belongs to the tree it came from. The same path may have another index in another
    // tree, so trees are matched by path.
    std::map<std::string, SpaceTree::Index> out;
    for (SpaceTree::Index i = 0; i < tree.count(); ++i)
        out.emplace(tree.path(i), i);
    return out;
}

SpaceTree build_tree(PlatformServices& platform, SpaceTreeBuilder::Method method)
{
    SpaceTreeBuilder builder(platform);
    builder.set_method(method);
    auto tree = builder.build("C:\\");
    EXPECT_TRUE(tree) << (tree ? std::string() : tree.error().text());
    // The method asked for must be the one used; a silent fallback would compare the walk with
    // itself.
    EXPECT_EQ(builder.used(), method);
    // There is no empty tree to return, so a failed build throws, which ends the test as failed. A
    // good tree is moved out, not copied.
    return tree ? std::move(*tree) : throw std::runtime_error("no tree");
}

// The size tree from the image's table against the one its walk gives:
// the same entries, kinds, lengths and counts everywhere, the same room on
// disk where ntfs-3g reports the clusters as the table holds them.
void expect_same_trees(const Mounted& m)
{
    LinuxPlatform platform(DriveMap::parse("C=" + m.dir()));
    const SpaceTree table = build_tree(platform, SpaceTreeBuilder::Method::Table);
    const SpaceTree walk = build_tree(platform, SpaceTreeBuilder::Method::Walk);
    const auto t = tree_by_path(table);
    const auto w = tree_by_path(walk);
    // With equal counts, finding each table path in the walk's tree proves both sets the same, so
    // no pass in the other direction is needed.
    ASSERT_EQ(t.size(), w.size());
    for (const auto& [path, ti] : t) {
        const auto found = w.find(path);
        ASSERT_NE(found, w.end()) << "in the table's tree, not in the walk's: " << path;
        const SpaceTree::Index wi = found->second;
        // Either name of a file with several may be the counted one.
        const bool linked = table.hard_link_of(ti) != SpaceTree::kNone || walk.hard_link_of(wi) != SpaceTree::kNone;
        // The two trees may count a file under different names, so kind and length can differ
        // between entries of the same path. The file and folder counts below are compared all the
        // same.
        if (!linked) {
            EXPECT_EQ(static_cast<int>(table.kind(ti)), static_cast<int>(walk.kind(wi))) << path;
            EXPECT_EQ(table.logical(ti), walk.logical(wi)) << path;
        }
        EXPECT_EQ(table.files(ti), walk.files(wi)) << path;
        EXPECT_EQ(table.folders(ti), walk.folders(wi)) << path;
        EXPECT_EQ(table.partial(ti), walk.partial(wi)) << path;
        // Compares room on disk for files alone, since a folder's sum would carry the differences
        // left out here: files with several names, data kept inside the record (0 in the table,
        // blocks in ntfs-3g) and named streams.
        if (!linked && table.kind(ti) == SpaceTree::Kind::File && table.allocated(ti) != 0 &&
            path.find("streams.txt") == std::string::npos)
            EXPECT_EQ(table.allocated(ti), walk.allocated(wi)) << path;
    }
    // The total must agree even though linked entries were passed over: a file adds its length
    // once, whichever name carries it.
    EXPECT_EQ(table.logical(SpaceTree::root()), walk.logical(SpaceTree::root()));
    EXPECT_FALSE(table.partial(SpaceTree::root()));
}

// Gives one sorted line per file with path, size in MB and a mark for remote content, so that two
// scans compare as plain lists. to_string prints six decimals, enough for one byte above 100 MB to
// show as 100.000001. The total is the scan's own figure, not a sum made here.
std::vector<std::string> large_files(PlatformServices& platform, double* total_mb = nullptr)
{
    DiskCleaner cleaner(platform);
    const ScanSummary s = cleaner.scan_large_files("C:\\");
    std::vector<std::string> out;
    for (const LargeFileEntry& e : s.files)
        out.push_back(e.path + " " + std::to_string(e.size_mb) + (e.content_remote ? " remote" : ""));
    std::sort(out.begin(), out.end());
    if (total_mb)
        *total_mb = s.size_mb;
    return out;
}

}  // namespace

TEST(NtfsImage, TheSizeTreeFromTheTableIsTheWalksTree)
{
    REQUIRE_IMAGES();
    for (const char* image : {"features.img", "users.img"}) {
        // Adds the image's name to a failure reported from within the shared helper.
        SCOPED_TRACE(image);
        Mounted m(kImages + "/" + image);
        ASSERT_TRUE(m.ok()) << m.error();
        expect_same_trees(m);
    }
    Mounted m(kImages + "/features.img");
    ASSERT_TRUE(m.ok()) << m.error();
    LinuxPlatform platform(DriveMap::parse("C=" + m.dir()));
    const SpaceTree table = build_tree(platform, SpaceTreeBuilder::Method::Table);
    const auto t = tree_by_path(table);
    // 229 names of two files: each counted once.
    EXPECT_EQ(table.logical(t.at("C:\\links")), 5000u + 70000u);
    EXPECT_EQ(table.files(t.at("C:\\links")), 2u);
    // Sparse, compressed and with streams: the clusters held, not the length.
    EXPECT_EQ(table.allocated(t.at("C:\\sparse.bin")), 4096u);
    EXPECT_LT(table.allocated(t.at("C:\\compressed")), table.logical(t.at("C:\\compressed")));
    EXPECT_EQ(table.allocated(t.at("C:\\streams.txt")), 4096u + 20480u);
    EXPECT_EQ(table.kind(t.at("C:\\junction")), SpaceTree::Kind::Link);
    EXPECT_EQ(table.kind(t.at("C:\\symbolic link")), SpaceTree::Kind::Link);
    EXPECT_TRUE(table.children(t.at("C:\\junction")).empty());
}

TEST(NtfsImage, LargeFilesFromTheTableAreTheWalksLargeFiles)
{
    REQUIRE_IMAGES();
    Mounted m(kImages + "/users.img");
    ASSERT_TRUE(m.ok()) << m.error();
    // Two fakes over the same mount folder. They differ in one thing: the second refuses the
    // table, which forces the walk.
    testing::FakePlatform from_table(std::make_unique<LinuxPlatform>(DriveMap::parse("C=" + m.dir())));
    from_table.map_drive('C', "C:\\");
    testing::FakePlatform walked(std::make_unique<LinuxPlatform>(DriveMap::parse("C=" + m.dir())));
    walked.map_drive('C', "C:\\");
    walked.whole_drive_refused = "walk";
    double table_mb = 0, walk_mb = 0;
    std::vector<std::string> table = large_files(from_table, &table_mb);
    std::vector<std::string> walk = large_files(walked, &walk_mb);

    // The one the table knows more of: offline, its content elsewhere (ntfs-3g
    // shows only its length to the walk).
    const std::string offline = "C:\\Users\\me\\OneDrive\\in the cloud.mkv 900.000000";
    // Fatal, because the erase below needs a valid position: find on a missing entry gives end(),
    // which must not be erased. The walk's line carries no remote mark, as the walk takes the file
    // for an ordinary one.
    ASSERT_EQ(std::count(walk.begin(), walk.end(), offline), 1) << ::testing::PrintToString(walk);
    walk.erase(std::find(walk.begin(), walk.end(), offline));
    EXPECT_EQ(table, walk);
    // The totals must differ by exactly the offline file's 900 MB, so the table's scan left it out
    // of the sum as well as the list.
    EXPECT_DOUBLE_EQ(table_mb, walk_mb - 900.0);
    const std::vector<std::string> expected = {
        "C:\\Documents\\mail.pst 110.000000",
        "C:\\Downloads\\setup.exe 250.000000",
        "C:\\Users\\a\\b\\c\\d\\e\\depth five.bin 120.000000",
        "C:\\Users\\me\\Desktop\\film link.mkv 150.000000",
        "C:\\Users\\me\\Videos\\film.mkv 150.000000",
        "C:\\Users\\me\\Videos\\image.ISO 310.000000",
        "C:\\Users\\me\\appdata\\kept.bin 210.000000",
        "C:\\Users\\me\\one byte more.bin 100.000001",
        "C:\\Users\\me\\报告 大文件.bin 140.000000",
    };
    // Checked against a fixed list too, since two scans that go wrong in the same way would still
    // equal each other.
    EXPECT_EQ(table, expected);
}

TEST(LinuxMountTable, ReadsEscapedFieldsAndOptionalTags)
{
    // Lines in the format of Linux's mountinfo, where \040 is the octal escape for a space. The
    // tags before the lone dash vary in number (none, two, none here), so the type and source have
    // to be found from the dash and not by counting fields.
    const auto table = LinuxMountTable::parse(
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "45 27 0:40 / /mnt/my\\040disk rw shared:7 master:2 - fuseblk /dev/sdb1 rw,user_id=0\n"
        "46 45 0:41 /sub /mnt/my\\040disk/inner rw - fuse /images/a\\040b.img rw\n"
        "garbage line\n");
    // Three of the four lines count; the malformed one is skipped without spoiling the rest.
    ASSERT_EQ(table.mounts().size(), 3u);
    // Looked up by the real path, with the space already unescaped.
    const MountEntry* m = table.mounted_at("/mnt/my disk");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, "fuseblk");
    EXPECT_EQ(m->source, "/dev/sdb1");
    EXPECT_EQ(m->root, "/");
    EXPECT_TRUE(table.has_mounts_below("/mnt/my disk"));
    // A mount does not count as lying below itself.
    EXPECT_FALSE(table.has_mounts_below("/mnt/my disk/inner"));
    EXPECT_EQ(table.mounted_at("/mnt/my disk/inner")->source, "/images/a b.img");
    // The match is on the exact mount point: /mnt is a mere parent folder, and the mount of / that
    // contains it is not given in its place.
    EXPECT_EQ(table.mounted_at("/mnt"), nullptr);
}

}  // namespace
}  // namespace sorvane

#endif
