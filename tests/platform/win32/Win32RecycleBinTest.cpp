#include "FixtureTree.h"
#include "Win32FixtureOps.h"
#include "Win32Platform.h"
#include "Win32RecycleBin.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include <windows.h>
#include <shellapi.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

namespace {

// Deletes a file the way Explorer does, into the recycle bin. Returns
// SHFileOperationW's result, 0 on success.
int delete_to_bin(const std::wstring& path)
{
    const std::wstring from = path + L'\0';  // a list of names, ended by an empty one
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    const int rc = SHFileOperationW(&op);
    return rc != 0 ? rc : (op.fAnyOperationsAborted ? -1 : 0);
}

// Emptying the bin is for real: only where it is a scratch one.
std::string why_not_safe()
{
    if (running_under_wine()) {
        // Wine's bin is the host Trash under XDG_DATA_HOME; ctest points it
        // at a scratch folder.
        wchar_t buf[4];
        if (GetEnvironmentVariableW(L"XDG_DATA_HOME", buf, 4) == 0)
            return "XDG_DATA_HOME is not set: Wine's recycle bin would be the user's own Trash";
        return {};
    }
    wchar_t buf[4];
    if (GetEnvironmentVariableW(L"SORVANE_TESTS_MAY_EMPTY_RECYCLE_BIN", buf, 4) == 1 && buf[0] == L'1')
        return {};
    return "this would empty the machine's real recycle bin; set SORVANE_TESTS_MAY_EMPTY_RECYCLE_BIN=1 to allow it";
}

std::vector<std::uint64_t> sizes_of(const std::vector<RecycleBinItem>& items)
{
    std::vector<std::uint64_t> out;
    for (const RecycleBinItem& item : items) {
        EXPECT_FALSE(item.path.empty());
        EXPECT_TRUE(item.size.has_value()) << item.path;
        out.push_back(item.size.value_or(0));
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(Win32RecycleBin, FilesDeletedToTheBinAreListedWithTheirSizesUntilItIsEmptied)
{
    const std::string reason = why_not_safe();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    Win32Platform p;
    ASSERT_TRUE(p.recycle_bin_available());
    const auto first = p.empty_recycle_bin(nullptr);
    ASSERT_TRUE(first.ok()) << first.error().text();
    const auto start = p.list_recycle_bin();
    ASSERT_TRUE(start.ok()) << start.error().text();
    ASSERT_TRUE(start->items.empty()) << start->items.size() << " items left in the bin, the first: "
                                      << start->items.front().path;

    FixtureTree tree;
    tree.write_file("\u56de\u6536 test.bin", 12345);
    tree.write_file("second.log", 777);
    ASSERT_EQ(delete_to_bin(wide(tree.windows_path("\u56de\u6536 test.bin"))), 0);
    ASSERT_EQ(delete_to_bin(wide(tree.windows_path("second.log"))), 0);
    EXPECT_FALSE(tree.exists("\u56de\u6536 test.bin"));

    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    EXPECT_EQ(sizes_of(listed->items), (std::vector<std::uint64_t>{777, 12345}));
    EXPECT_TRUE(listed->unreadable.empty());

    // Workers call it from threads of their own, where nobody set up COM.
    Result<RecycleBinListing> from_thread = RecycleBinListing{};
    std::thread([&] { from_thread = p.list_recycle_bin(); }).join();
    ASSERT_TRUE(from_thread.ok());
    EXPECT_EQ(from_thread->items.size(), 2u);

    // What went is reported: both items, with their sizes.
    const auto emptied = p.empty_recycle_bin(nullptr);
    ASSERT_TRUE(emptied.ok()) << emptied.error().text();
    EXPECT_EQ(emptied->removed, 2);
    EXPECT_EQ(emptied->removed_bytes, 777u + 12345u);
    EXPECT_EQ(emptied->failed, 0);
    EXPECT_FALSE(emptied->error.has_value());
    const auto after = p.list_recycle_bin();
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(after->items.empty());
    // An empty bin empties fine (Windows answers E_UNEXPECTED for it).
    const auto again = p.empty_recycle_bin(nullptr);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->removed + again->failed, 0);
}

// The original place of an item: the folder the bin reports, joined with the
// item's name; a name shown without its extension gets back the one the
// item's own file in the bin kept. Anything that is not a full path with one
// name below it gives no place rather than a wrong one.
TEST(Win32RecycleBin, OriginalPathJoinsTheFolderAndTheName)
{
    const std::string bin = "C:\\$Recycle.Bin\\S-1-5-21-1\\";
    struct Case {
        std::string folder;
        std::string name;
        std::string bin_file;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"C:\\Users\\me\\Documents", "plan.txt", bin + "$RAB12CD.txt", std::string("C:\\Users\\me\\Documents\\plan.txt")},
        {"D:\\", "movie.mkv", "D:\\$Recycle.Bin\\S-1\\$R0K2X9Q.MKV", std::string("D:\\movie.mkv")},
        {"C:\\Users\\me", "plan", bin + "$RAB12CD.txt", std::string("C:\\Users\\me\\plan.txt")},
        {"C:\\Users\\me", "data.tar", bin + "$RAB12CD.gz", std::string("C:\\Users\\me\\data.tar.gz")},
        {"C:\\Users\\me", "Old Photos", bin + "$RAB12CD", std::string("C:\\Users\\me\\Old Photos")},
        {"C:\\Users\\me", "plan", "plan.txt", std::string("C:\\Users\\me\\plan")},
        {"\\\\server\\share\\docs", "\u62a5\u544a.docx", "", std::string("\\\\server\\share\\docs\\\u62a5\u544a.docx")},
        {"", "plan.txt", "", std::nullopt},
        {"Documents", "plan.txt", "", std::nullopt},
        {"C:", "plan.txt", "", std::nullopt},
        {"C:\\Users", "", bin + "$RAB12CD.txt", std::nullopt},
        {"C:\\Users", "..", "", std::nullopt},
        {"C:\\Users", "a\\b.txt", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorvane::win32::Win32RecycleBin::original_path(c.folder, c.name, c.bin_file), c.expected)
            << c.folder << " + " << c.name << " (" << c.bin_file << ")";
}

// Where the shell says where an item was, the listing carries that place.
TEST(Win32RecycleBin, DeletedFilesAreListedWithTheirOriginalPlace)
{
    const std::string reason = why_not_safe();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    Win32Platform p;
    ASSERT_TRUE(p.empty_recycle_bin(nullptr).ok());
    FixtureTree tree;
    tree.write_file("\u56de\u6536 plan.txt", 10);
    ASSERT_EQ(delete_to_bin(wide(tree.windows_path("\u56de\u6536 plan.txt"))), 0);
    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    ASSERT_EQ(listed->items.size(), 1u);
    const RecycleBinItem& item = listed->items[0];
    EXPECT_EQ(item.original_path, std::optional<std::string>(tree.windows_path("\u56de\u6536 plan.txt")));
    EXPECT_EQ(item.size, std::optional<std::uint64_t>(10));
    EXPECT_FALSE(item.folder);
    EXPECT_TRUE(p.empty_recycle_bin(nullptr).ok());
}

// A folder deleted whole is an item that says it is a folder; a zip file,
// which the shell also browses, is a file.
TEST(Win32RecycleBin, AFolderInTheBinSaysItIsOne)
{
    const std::string reason = why_not_safe();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    Win32Platform p;
    ASSERT_TRUE(p.empty_recycle_bin(nullptr).ok());
    FixtureTree tree;
    tree.write_file("trip\\a.jpg", 10);
    tree.write_file("photos.zip", 10);
    ASSERT_EQ(delete_to_bin(wide(tree.windows_path("trip"))), 0);
    ASSERT_EQ(delete_to_bin(wide(tree.windows_path("photos.zip"))), 0);
    const auto listed = p.list_recycle_bin();
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    ASSERT_EQ(listed->items.size(), 2u);
    for (const RecycleBinItem& item : listed->items) {
        const bool is_trip = item.original_path == std::optional<std::string>(tree.windows_path("trip"));
        EXPECT_EQ(item.folder, is_trip) << item.path;
    }
    const auto emptied = p.empty_recycle_bin(nullptr);
    ASSERT_TRUE(emptied.ok());
    if (running_under_wine() && emptied->failed > 0) {
        // Wine's shell cannot empty a folder out of its bin (it says so, as
        // a failure): the next test must find the scratch bin empty.
        wchar_t data[1024];
        const DWORD n = GetEnvironmentVariableW(L"XDG_DATA_HOME", data, 1024);
        ASSERT_TRUE(n > 0 && n < 1024);
        std::wstring trash = L"Z:" + std::wstring(data, n) + L"/Trash";
        std::replace(trash.begin(), trash.end(), L'/', L'\\');
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(trash + L"\\files\\trip"), ec);
        std::filesystem::remove(std::filesystem::path(trash + L"\\info\\trip.trashinfo"), ec);
    }
    const auto after = p.list_recycle_bin();
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(after->items.empty());
}

// Told to keep an item, the bin keeps it: the shell's all-at-once empty is
// not used then, and the others are deleted one by one. (Wine's shell has
// no file operation: there the others stay too, and are reported as such.)
TEST(Win32RecycleBin, EmptyingLeavesTheItemsItIsToldToKeep)
{
    const std::string reason = why_not_safe();
    if (!reason.empty())
        GTEST_SKIP() << reason;
    Win32Platform p;
    ASSERT_TRUE(p.empty_recycle_bin(nullptr).ok());
    FixtureTree tree;
    tree.write_file("keep me.txt", 10);
    tree.write_file("let go.txt", 20);
    ASSERT_EQ(delete_to_bin(wide(tree.windows_path("keep me.txt"))), 0);
    ASSERT_EQ(delete_to_bin(wide(tree.windows_path("let go.txt"))), 0);
    const std::string kept_place = tree.windows_path("keep me.txt");

    std::vector<std::optional<std::string>> asked;
    const auto emptied = p.empty_recycle_bin([&](const RecycleBinItem& item) {
        asked.push_back(item.original_path);
        return item.original_path != kept_place;
    });
    ASSERT_TRUE(emptied.ok()) << emptied.error().text();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(emptied->kept, 1);
    EXPECT_EQ(emptied->removed + emptied->failed, 1);
    EXPECT_EQ(emptied->failed > 0, emptied->error.has_value());
    const auto after = p.list_recycle_bin();
    ASSERT_TRUE(after.ok());
    bool still_there = false;
    for (const RecycleBinItem& item : after->items)
        still_there = still_there || item.original_path == kept_place;
    EXPECT_TRUE(still_there);
    if (emptied->removed == 1)
        EXPECT_EQ(after->items.size(), 1u);
    ASSERT_TRUE(p.empty_recycle_bin(nullptr).ok());
}
