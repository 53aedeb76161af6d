// Files whose content is not on this disk (cloud placeholders, offline
// storage), and the folders of the recycle bins.
#include "FixtureTree.h"
#include "ReadableFile.h"
#include "Win32BinFolders.h"
#include "Win32FileAttributes.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Wine keeps FILE_ATTRIBUTE_OFFLINE when it is set: the real listing, query
// and open then see a file whose content is elsewhere.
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

TEST(Win32CloudFiles, TheBinFoldersOfEveryDriveRoot)
{
    EXPECT_EQ(sorvane::win32::recycle_bin_folders_on({"C:\\", "d:"}),
              (std::vector<std::string>{"C:\\$Recycle.Bin", "C:\\RECYCLER", "C:\\RECYCLED", "d:\\$Recycle.Bin",
                                        "d:\\RECYCLER", "d:\\RECYCLED"}));
    Win32Platform p;
    const auto folders = p.recycle_bin_folders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), "C:\\$Recycle.Bin"), folders.end());
}
