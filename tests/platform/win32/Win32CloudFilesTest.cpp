// Files whose content is not on this disk (cloud placeholders, offline
// storage), and the folders of the recycle bins.
#include "FixtureTree.h"
#include "ReadableFile.h"
#include "Win32BinFolders.h"
#include "Win32FileAttributes.h"
#include "Win32DirectoryRecords.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

TEST(Win32CloudFiles, TheAttributesThatMeanTheContentIsElsewhere)
{
    struct Case {
        const char* name;
        DWORD attributes;
        bool remote;
    };
    const Case cases[] = {
        {"a plain file", FILE_ATTRIBUTE_ARCHIVE, false},
        {"read-only, hidden, system", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
        {"kept on this device (pinned)", FILE_ATTRIBUTE_ARCHIVE | 0x00080000, false},
        {"fetched when its data is read", FILE_ATTRIBUTE_ARCHIVE | 0x00400000, true},
        {"fetched when opened", 0x00040000, true},
        {"moved to offline storage", FILE_ATTRIBUTE_OFFLINE, true},
        {"a placeholder that is also a reparse point", FILE_ATTRIBUTE_REPARSE_POINT | 0x00400000, true},
        {"sparse and compressed", FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_COMPRESSED, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorvane::win32::content_remote(c.attributes), c.remote) << c.name;
}

// A listing is how the searches learn of a placeholder: the entry the
// listing makes of the folder's directory record. A placeholder shows itself
// as a plain file (not a reparse point) to most programs.
TEST(Win32CloudFiles, AListedPlaceholderIsAFileWhoseContentIsElsewhere)
{
    struct Case {
        const char* name;
        DWORD attributes;
        EntryType type;
        bool remote;
        std::uint64_t here;  // of 12288 bytes allocated
    };
    const Case cases[] = {
        {"a plain file", FILE_ATTRIBUTE_ARCHIVE, EntryType::File, false, 12288},
        {"fetched when its data is read", FILE_ATTRIBUTE_ARCHIVE | 0x00400000, EntryType::File, true, 12288},
        {"fetched when opened", 0x00040000, EntryType::File, true, 0},
        {"offline", FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY, EntryType::File, true, 12288},
        {"a placeholder that shows its reparse point", FILE_ATTRIBUTE_REPARSE_POINT | 0x00400000, EntryType::Link, true,
         12288},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sorvane::win32::DirectoryRecord record;
        record.name = L"film.mkv";
        record.attributes = c.attributes;
        record.end_of_file = (std::uint64_t{1} << 32) + 5;  // 4 GiB and 5 bytes: a length, not what is here
        record.allocation = 12288;
        record.has_id = true;
        record.id_low = 0x1234;
        const DirEntry detailed = sorvane::win32::dir_entry_of(record, true, 99);
        EXPECT_EQ(detailed.name, "film.mkv");
        EXPECT_EQ(detailed.type, c.type);
        EXPECT_TRUE(detailed.stat_ok);
        EXPECT_EQ(detailed.size, (std::uint64_t{1} << 32) + 5);
        EXPECT_EQ(detailed.content_remote, c.remote);
        EXPECT_EQ(detailed.allocated, c.here);
        EXPECT_TRUE(detailed.identity_known);
        EXPECT_EQ(detailed.identity.volume, 99u);
        EXPECT_EQ(detailed.identity.id_low, 0x1234u);
        // Without details a listing says nothing of the attributes.
        EXPECT_FALSE(sorvane::win32::dir_entry_of(record, false, 99).content_remote);
    }
    // A placeholder fetched in part holds less than its clusters' worth.
    sorvane::win32::DirectoryRecord small;
    small.name = L"note.txt";
    small.attributes = 0x00400000;
    small.end_of_file = 100;
    small.allocation = 4096;
    EXPECT_EQ(sorvane::win32::dir_entry_of(small, true, 1).allocated, 100u);
    EXPECT_FALSE(sorvane::win32::dir_entry_of(small, true, 1).identity_known);
}

// Where the file system keeps FILE_ATTRIBUTE_OFFLINE (NTFS does; Wine 8
// drops it, and the test is skipped there), the real listing, query and
// open see a file whose content is elsewhere.
TEST(Win32CloudFiles, AFileMarkedOfflineIsListedSoAndNeverOpened)
{
    FixtureTree tree;
    tree.write_file("dir/offline.bin", 5000);
    tree.write_file("dir/local.bin", 5000);
    const std::string offline = tree.windows_path("dir/offline.bin");
    if (!SetFileAttributesW(extended_path(wide(offline)).c_str(), FILE_ATTRIBUTE_OFFLINE) ||
        !(GetFileAttributesW(extended_path(wide(offline)).c_str()) & FILE_ATTRIBUTE_OFFLINE))
        GTEST_SKIP() << "this system does not keep FILE_ATTRIBUTE_OFFLINE";
    Win32Platform p;

    const auto listed = p.list_directory(tree.windows_path("dir"), true);
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    for (const DirEntry& e : *listed)
        EXPECT_EQ(e.content_remote, e.name == "offline.bin") << e.name;
    const auto info = p.file_info(offline);
    ASSERT_TRUE(info.ok());
    EXPECT_TRUE(info->content_remote);
    EXPECT_FALSE(p.file_info(tree.windows_path("dir/local.bin"))->content_remote);

    const auto opened = p.open_for_reading(offline);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().code, static_cast<int>(ERROR_FILE_OFFLINE));
    EXPECT_TRUE(p.open_for_reading(tree.windows_path("dir/local.bin")).ok());
    SetFileAttributesW(extended_path(wide(offline)).c_str(), FILE_ATTRIBUTE_NORMAL);
}

namespace {

// -1: the question failed.
std::int64_t bytes_on_disk(Win32Platform& p, const FixtureTree& tree, const char* relative)
{
    const auto answer = p.bytes_on_disk(tree.windows_path(relative));
    return answer ? static_cast<std::int64_t>(*answer) : -1;
}

}  // namespace

// What of a file lies on the disk: all of a written file, none of the holes
// of a sparse one (a placeholder is one), whatever length either shows.
TEST(Win32CloudFiles, TheBytesOnThisDiskAreTheAllocatedOnes)
{
    FixtureTree tree;
    tree.write_file("dir/written.bin", 3000);                     // written out in full
    tree.write_file("dir/sparse.bin", std::uint64_t{200} << 20);  // holes only
    tree.write_file("dir/empty.bin", 0);
    Win32Platform p;

    EXPECT_EQ(bytes_on_disk(p, tree, "dir/written.bin"), 3000);
    EXPECT_EQ(bytes_on_disk(p, tree, "dir/empty.bin"), 0);
    EXPECT_GE(bytes_on_disk(p, tree, "dir/sparse.bin"), 0);
    EXPECT_LT(bytes_on_disk(p, tree, "dir/sparse.bin"), std::int64_t{1} << 20);
    EXPECT_EQ(bytes_on_disk(p, tree, "dir/missing.bin"), -1);
}

// Asked of a file marked offline, the answer comes without refusing it.
TEST(Win32CloudFiles, TheBytesOnThisDiskOfAFileMarkedOffline)
{
    FixtureTree tree;
    tree.write_file("dir/offline.bin", 3000);
    const std::wstring offline = extended_path(wide(tree.windows_path("dir/offline.bin")));
    if (!SetFileAttributesW(offline.c_str(), FILE_ATTRIBUTE_OFFLINE) ||
        !(GetFileAttributesW(offline.c_str()) & FILE_ATTRIBUTE_OFFLINE))
        GTEST_SKIP() << "this system does not keep FILE_ATTRIBUTE_OFFLINE";
    Win32Platform p;
    EXPECT_EQ(bytes_on_disk(p, tree, "dir/offline.bin"), 3000);
    SetFileAttributesW(offline.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32CloudFiles, TheBinFoldersOfEveryDriveRoot)
{
    EXPECT_EQ(sorvane::win32::recycle_bin_folders_on({"C:\\", "d:"}),
              (std::vector<std::string>{"C:\\$Recycle.Bin", "C:\\RECYCLER", "C:\\RECYCLED", "d:\\$Recycle.Bin",
                                        "d:\\RECYCLER", "d:\\RECYCLED"}));
    Win32Platform p;
    const auto folders = p.recycle_bin_folders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), "C:\\$Recycle.Bin"), folders.end());
}
