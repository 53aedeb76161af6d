/*
 * Tests two things on real files: moving a single file into the recycle bin, and reading an opened
 * file whose identity tells it from others. The bin test empties the bin at its start and its end,
 * so it runs only where why_not_safe returns an empty reason and is skipped with that reason
 * elsewhere. The reading test has no such guard, as it works only inside its fixture folder.
 */
#include "FixtureTree.h"
#include "ReadableFile.h"
#include "Win32FixtureOps.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

namespace {

// Moving into the bin is for real: only where the bin is a scratch one
// (Wine's is the host Trash under XDG_DATA_HOME, which ctest points at a
// scratch folder).
std::string why_not_safe()
{
    if (!running_under_wine())
        return "this would put files into the machine's real recycle bin";
    // Four characters are enough because the value is never looked at: for a longer one the call
    // returns the size it would need, which is not 0.
    wchar_t buf[4];
    if (GetEnvironmentVariableW(L"XDG_DATA_HOME", buf, 4) == 0)
        return "XDG_DATA_HOME is not set: Wine's recycle bin would be the user's own Trash";
    return {};
}

}  // namespace

TEST(Win32RecycleOne, AFileGoesIntoTheBinWithItsSizeAndAFolderIsRefused)
{
    const std::string reason = why_not_safe();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    Win32Platform p;
    // Starts from an empty bin, so that the one item listed below can only be the file moved here.
    ASSERT_TRUE(p.empty_recycle_bin(nullptr).ok());
    FixtureTree tree;
    tree.write_file("\u91cd\u590d copy.bin", 4321);
    tree.write_file("kept.bin", 10);
    tree.make_dir("folder");

    const Status moved = p.move_to_recycle_bin(tree.windows_path("\u91cd\u590d copy.bin"));
    ASSERT_TRUE(moved.ok()) << moved.error().text();
    EXPECT_FALSE(tree.exists("\u91cd\u590d copy.bin"));
    EXPECT_TRUE(tree.exists("kept.bin"));
    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    ASSERT_EQ(listed->items.size(), 1u);
    EXPECT_EQ(listed->items.front().size.value_or(0), 4321u);

    // A refusal has to leave the folder in place; a path with nothing at it is an error too.
    EXPECT_FALSE(p.move_to_recycle_bin(tree.windows_path("folder")).ok());
    EXPECT_TRUE(tree.exists("folder"));
    EXPECT_FALSE(p.move_to_recycle_bin(tree.windows_path("missing.bin")).ok());
    ASSERT_TRUE(p.empty_recycle_bin(nullptr).ok());
}

TEST(Win32ReadableFile, ReadsTheFileAndKnowsHardLinksAsOne)
{
    FixtureTree tree;
    {
        std::ofstream out(tree.native("a.bin"), std::ios::binary);
        out << "0123456789";
    }
    // The same size as a.bin, so equal sizes alone cannot make two identities equal.
    tree.write_file("other.bin", 10);
    Win32Platform p;
    ASSERT_TRUE(CreateHardLinkW(wide(tree.windows_path("b.bin")).c_str(), wide(tree.windows_path("a.bin")).c_str(),
                                nullptr));
    auto a = p.open_for_reading(tree.windows_path("a.bin"));
    ASSERT_TRUE(a.ok()) << a.error().text();
    char buf[16] = {};
    // Asks for 16 bytes at offset 3 of a 10-byte file: the 7 bytes up to the end come back, and
    // the short count is a success, not an error.
    const auto n = (*a)->read_at(3, buf, sizeof buf);
    ASSERT_TRUE(n.ok()) << n.error().text();
    EXPECT_EQ(std::string(buf, *n), "3456789");
    const auto info = (*a)->info();
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->size, 10u);
    const auto listed = p.file_info(tree.windows_path("a.bin"));
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(info->mtime, listed->mtime);

    auto b = p.open_for_reading(tree.windows_path("b.bin"));
    auto other = p.open_for_reading(tree.windows_path("other.bin"));
    ASSERT_TRUE(b.ok() && other.ok());
    EXPECT_TRUE((*a)->identity() == (*b)->identity());
    EXPECT_FALSE((*a)->identity() == (*other)->identity());
    EXPECT_FALSE(p.open_for_reading(tree.windows_path()).ok());  // a folder
}
