#include "AppendFile.h"
#include "FixtureTree.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

namespace {

std::string read_all(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Win32AppendFileTest : public ::testing::Test {
protected:
    FixtureTree tree;
    Win32Platform p;

    std::unique_ptr<AppendFile> open(const std::string& name)
    {
        auto file = p.open_append_file(tree.windows_path(), name);
        EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().text());
        return file.ok() ? std::move(*file) : nullptr;
    }
};

}  // namespace

TEST_F(Win32AppendFileTest, AppendsAtTheEndWhoeverWroteLast)
{
    auto a = open("log");
    auto b = open("log");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->append("one\n").ok());
    ASSERT_TRUE(b->append("two\n").ok());
    ASSERT_TRUE(a->append("three\n").ok());
    EXPECT_EQ(read_all(tree.native("log")), "one\ntwo\nthree\n");
    EXPECT_EQ(*a->size(), 14u);
    EXPECT_EQ(a->path(), tree.windows_path("log"));
}

// The lock belongs to the file, and lies where no write reaches: one
// opening holds it, every other waits, and writing goes on meanwhile. A
// rename moves the file away from its name; whoever opened the name before
// sees that, and the next opening gets a new file.
TEST_F(Win32AppendFileTest, SharesOneLockAndTellsWhenTheNameMovedOn)
{
    auto a = open("log");
    auto b = open("log");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(*a->try_lock());
    EXPECT_FALSE(*b->try_lock());
    ASSERT_TRUE(b->append("while locked\n").ok());
    a->unlock();
    EXPECT_TRUE(*b->try_lock());
    b->unlock();

    EXPECT_TRUE(*a->still_named());
    ASSERT_TRUE(a->rename_to("log.1").ok());
    EXPECT_EQ(a->path(), tree.windows_path("log.1"));
    EXPECT_TRUE(*a->still_named());   // under its new name
    EXPECT_FALSE(*b->still_named());  // its name is gone
    auto c = open("log");
    ASSERT_TRUE(c);
    EXPECT_FALSE(*b->still_named());  // its name names another file now
    EXPECT_TRUE(*c->try_lock());      // a new file, a lock of its own
    ASSERT_TRUE(c->append("new\n").ok());
    EXPECT_EQ(read_all(tree.native("log.1")), "while locked\n");
    EXPECT_EQ(read_all(tree.native("log")), "new\n");

    // Setting aside replaces the older file of that name (once nobody has
    // it open: Windows replaces no open file).
    a.reset();
    b.reset();
    const Status replaced = c->rename_to("log.1");
    ASSERT_TRUE(replaced.ok()) << replaced.error().text();
    EXPECT_EQ(read_all(tree.native("log.1")), "new\n");
}

TEST_F(Win32AppendFileTest, RefusesAFolderOfThatName)
{
    tree.make_dir("log");
    const auto file = p.open_append_file(tree.windows_path(), "log");
    ASSERT_FALSE(file.ok());
    EXPECT_NE(file.error().message.find("not a regular file"), std::string::npos) << file.error().text();
    EXPECT_FALSE(file.error().permission_denied);
}

#ifdef SORVANE_HOST_LINK_FIXTURE
// A link of that name (made by the host: Wine makes none) is never written
// through.
TEST(Win32AppendFile, RefusesAHostLinkOfThatName)
{
    using DosName = wchar_t*(CDECL*)(const char*);
    const auto dos_name = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dos_name)
        GTEST_SKIP() << "not running under Wine";
    wchar_t* base = dos_name(SORVANE_HOST_LINK_FIXTURE);
    ASSERT_NE(base, nullptr);
    const std::string root = utf8(base);
    HeapFree(GetProcessHeap(), 0, base);
    Win32Platform p;
    const auto file = p.open_append_file(root + "\\dir", "filelink");
    if (file.ok())
        GTEST_SKIP() << "Wine 8 opens a host link's target even when asked for the link itself, and reports no "
                        "reparse point on it: a link cannot be told from its target here";
    EXPECT_NE(file.error().message.find("not a regular file"), std::string::npos) << file.error().text();
}
#endif

TEST(Win32UserData, IsSorvaneInTheLocalApplicationData)
{
    Win32Platform p;
    const auto folder = p.user_data_directory();
    ASSERT_TRUE(folder.ok()) << folder.error().text();
    wchar_t* local = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)));
    const std::string expected = utf8(local) + "\\Sorvane";
    CoTaskMemFree(local);
    EXPECT_EQ(*folder, expected);
}

TEST(Win32UserData, MakesMissingFolders)
{
    FixtureTree tree;
    Win32Platform p;
    const std::string deep = tree.windows_path("a\\b\\c");
    ASSERT_TRUE(p.create_directories(deep).ok());
    EXPECT_TRUE(exists(wide(deep)));
    EXPECT_TRUE(p.create_directories(deep).ok());  // there already
    tree.write_file("file", 1);
    EXPECT_FALSE(p.create_directories(tree.windows_path("file\\below")).ok());
    EXPECT_FALSE(p.create_directories(tree.windows_path("file")).ok());
}
