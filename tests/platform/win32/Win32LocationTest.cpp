#include "FixtureTree.h"
#include "RemovalGate.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

namespace {

bool same_path(const std::string& a, const std::string& b)
{
    const std::wstring wa = wide(a), wb = wide(b);
    return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

TEST(Win32Location, AFolderOrFileResolvesToItsOwnFinalPath)
{
    FixtureTree tree;
    tree.make_dir("real/dir");
    tree.write_file("real/file.txt");
    Win32Platform p;
    const auto dir = p.resolve_location(tree.windows_path("real/dir"));
    ASSERT_TRUE(dir.ok()) << dir.error().text();
    EXPECT_EQ(dir->substr(1, 2), ":\\") << *dir;  // a drive path, not "\\?\..."
    EXPECT_TRUE(same_path(*p.resolve_location(*dir), *dir));
    EXPECT_TRUE(same_path(*p.resolve_location(tree.windows_path("real/file.txt")),
                          dir->substr(0, dir->rfind('\\')) + "\\file.txt"));
    EXPECT_FALSE(p.resolve_location(tree.windows_path("real/missing")).ok());
    EXPECT_FALSE(p.resolve_location(tree.windows_path("missing/dir")).ok());
    EXPECT_TRUE(same_path(*p.resolve_location("C:\\"), "C:\\"));

    if (!tree.make_dir_link("link", tree.native("real")))
        GTEST_SKIP() << "this system makes no folder link (Wine 8); HostLinksResolveUnderWine covers it there";
    const auto through = p.resolve_location(tree.windows_path("link/dir"));
    ASSERT_TRUE(through.ok()) << through.error().text();
    EXPECT_TRUE(same_path(*through, *dir));
    EXPECT_FALSE(p.resolve_location(tree.windows_path("link")).ok());  // the location itself: never followed
}

TEST(Win32Location, AVariableSetToNothingReadsAsUnsetYetIsThere)
{
    const wchar_t* name = L"SORVANE_TEST_LOCATION_VARIABLE";
    Win32Platform p;
    {
        ScopedWideEnv unset(name, std::nullopt);
        EXPECT_FALSE(p.environment_variable(utf8(name)).has_value());
        EXPECT_FALSE(p.environment_variable_set(utf8(name)));
    }
    {
        ScopedWideEnv empty(name, std::wstring());
        EXPECT_FALSE(p.environment_variable(utf8(name)).has_value());
        EXPECT_TRUE(p.environment_variable_set(utf8(name)));
    }
    {
        ScopedWideEnv value(name, std::wstring(L"C:\\T"));
        EXPECT_EQ(p.environment_variable(utf8(name)), std::optional<std::string>("C:\\T"));
        EXPECT_TRUE(p.environment_variable_set(utf8(name)));
    }
}

// The short (8.3) name of a path, or nullopt when the volume gives none.
std::optional<std::string> short_name(const std::string& path)
{
    wchar_t buffer[32768];
    const DWORD n = GetShortPathNameW(wide(path).c_str(), buffer, 32768);
    if (n == 0 || n >= 32768)
        return std::nullopt;
    const std::string name = utf8(std::wstring(buffer, n));
    if (same_path(name, path))
        return std::nullopt;
    return name;
}

// A path spelt with short names, the usual TEMP of a user name with a
// blank, leads where its long name leads, and a kept path spelt that way
// is kept where the clean meets it.
TEST(Win32Location, ShortNamesResolveToTheLongPath)
{
    FixtureTree tree;
    tree.write_file("John Smith/report document.docx", 10);
    tree.write_file("John Smith/other document.docx", 10);
    const auto short_dir = short_name(tree.windows_path("John Smith"));
    const auto short_file = short_name(tree.windows_path("John Smith/report document.docx"));
    if (!short_dir || !short_file)
        GTEST_SKIP() << "this volume gives no short names";
    Win32Platform p;
    const auto long_dir = p.resolve_location(tree.windows_path("John Smith"));
    ASSERT_TRUE(long_dir.ok()) << long_dir.error().text();
    const auto resolved = p.resolve_path(*short_dir);
    ASSERT_TRUE(resolved.ok()) << *short_dir << ": " << resolved.error().text();
    EXPECT_TRUE(same_path(*resolved, *long_dir)) << *resolved;
    EXPECT_FALSE(p.resolve_path(*short_dir + "\\missing").ok());

    RemovalGate gate(p);
    EXPECT_TRUE(gate.set_exclusions({*short_file}).empty()) << *short_file;
    EXPECT_TRUE(gate.is_excluded(*long_dir + "\\report document.docx")) << *short_file;
    EXPECT_FALSE(gate.is_excluded(*long_dir + "\\other document.docx"));
    EXPECT_TRUE(gate.set_exclusions({*short_dir}).empty());
    EXPECT_TRUE(gate.is_excluded(*long_dir + "\\other document.docx")) << *short_dir;
}

#ifdef SORVANE_HOST_LINK_FIXTURE
// Through a folder link, as the system opens it: the last link followed too.
TEST(Win32Location, KeptPathsThroughHostLinksAreKeptWhereTheyLie)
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
    const auto followed = p.resolve_path(root + "\\dir\\swapped");
    ASSERT_TRUE(followed.ok()) << followed.error().text();
    EXPECT_TRUE(same_path(*followed, root + "\\outside")) << *followed;
    RemovalGate gate(p);
    EXPECT_TRUE(gate.set_exclusions({root + "\\dir\\swapped\\PRECIOUS"}).empty());
    EXPECT_TRUE(gate.is_excluded(root + "\\outside\\precious"));
    // The link itself, kept, is the link: not what it leads to.
    EXPECT_TRUE(gate.set_exclusions({root + "\\dir\\swapped"}).empty());
    EXPECT_TRUE(gate.is_excluded(root + "\\dir\\swapped"));
    EXPECT_FALSE(gate.is_excluded(root + "\\outside\\precious"));
}

TEST(Win32Location, HostLinksResolveUnderWine)
{
    // Made on the host by the build (see host_link_fixture.cmake):
    //   dir/swapped -> ../outside   dir/filelink -> ../outside/precious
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
    ASSERT_TRUE(p.file_info(root + "\\outside\\precious").ok()) << "rebuild to restore the fixture";

    // A cache folder that really lies in "outside", reached through the link.
    const std::string real_cache = root + "\\outside\\Cache";
    create_directory(wide(real_cache));
    ASSERT_EQ(create_file(wide(real_cache + "\\data_0"), 3), 0u);

    const auto resolved = p.resolve_location(root + "\\dir\\swapped\\Cache");
    ASSERT_TRUE(resolved.ok()) << resolved.error().text();
    EXPECT_TRUE(same_path(*resolved, real_cache)) << *resolved;
    // The location itself a link, to a folder or a file: missing.
    EXPECT_FALSE(p.resolve_location(root + "\\dir\\swapped").ok());
    EXPECT_FALSE(p.resolve_location(root + "\\dir\\filelink").ok());
    EXPECT_TRUE(same_path(*p.resolve_location(root + "\\dir"), root + "\\dir"));

    // Through the link a removal is refused; from the resolved folder it is
    // made, pinned as every removal is.
    EXPECT_FALSE(p.remove_file(root + "\\dir\\swapped\\Cache\\data_0").ok());
    const Status removed = p.remove_file(*resolved + "\\data_0");
    EXPECT_TRUE(removed.ok()) << removed.error().text();
    EXPECT_FALSE(exists(wide(real_cache + "\\data_0")));
    EXPECT_TRUE(p.remove_directory(*resolved).ok());
    EXPECT_TRUE(p.file_info(root + "\\outside\\precious").ok());
}
#endif
