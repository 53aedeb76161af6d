/*
 * Checks on a real folder tree how LinuxPlatform resolves a Windows path that passes through
 * links, and how environment variables read when unset, empty or set. The first test maps native
 * folders to drive letters, runs a table of paths through resolve_location, then shows that
 * remove_file takes the resolved path but not the one through the link. The second puts
 * LinuxPlatform and FakePlatform through the same PlatformServices calls, so both must give the
 * same answers.
 */
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "LinuxPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

TEST(LinuxLocation, LinksAboveAreFollowedTheLocationItselfNever)
{
    FixtureTree tree;
    tree.make_dir("c/real/dir");
    tree.write_file("c/real/file.txt");
    tree.make_dir("d/data");
    tree.make_dir("outside/inner");
    // This target is relative, so it is read from the link's own folder, c; the other links here
    // hold absolute native paths. Both kinds must resolve.
    fs::create_directory_symlink("real", tree.native("c/link-to-real"));
    fs::create_directory_symlink(tree.native("c/real/dir"), tree.native("c/real/dirlink"));
    fs::create_symlink(tree.native("c/real/file.txt"), tree.native("c/real/filelink"));
    fs::create_directory_symlink(tree.native("d"), tree.native("c/to-d"));
    fs::create_directory_symlink(tree.native("outside"), tree.native("c/to-outside"));
    ASSERT_EQ(::mkfifo(tree.native("c/fifo").c_str(), 0600), 0);
    // Drive E of p2 is mapped to this link, while c/to-d points at d itself. C:\to-d\data ends in
    // the native d/data and must still come back as E:\data, so comparing the mapped folder by its
    // spelling alone would not do.
    fs::create_directory_symlink(tree.native("d"), tree.native("e-link"));

    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string() + ";D=" + tree.native("d").string()));
    // A drive whose folder is itself reached through a link.
    LinuxPlatform p2(DriveMap::parse("C=" + tree.native("c").string() + ";E=" + tree.native("e-link").string()));

    struct Case { LinuxPlatform* platform; const char* path; std::optional<std::string> resolved; };
    const Case cases[] = {
        {&p, "C:\\real\\dir", "C:\\real\\dir"},
        {&p, "C:\\real\\file.txt", "C:\\real\\file.txt"},
        {&p, "C:\\link-to-real\\dir", "C:\\real\\dir"},
        {&p, "C:\\link-to-real\\file.txt", "C:\\real\\file.txt"},
        {&p, "C:\\to-d\\data", "D:\\data"},
        {&p, "c:\\to-d\\data", "D:\\data"},
        {&p, "C:\\", "C:\\"},
        {&p2, "C:\\to-d\\data", "E:\\data"},
        // The location itself is a link: missing, wherever it points.
        {&p, "C:\\link-to-real", std::nullopt},
        {&p, "C:\\real\\dirlink", std::nullopt},
        {&p, "C:\\real\\filelink", std::nullopt},
        {&p, "C:\\link-to-real\\dirlink", std::nullopt},
        // Where no drive letter reaches.
        {&p, "C:\\to-outside\\inner", std::nullopt},
        {&p, "Q:\\real", std::nullopt},
        // Not there, not a folder or file, not normalised.
        {&p, "C:\\missing", std::nullopt},
        {&p, "C:\\link-to-real\\missing", std::nullopt},
        {&p, "C:\\fifo", std::nullopt},
        {&p, "C:\\real\\..\\real", std::nullopt},
        {&p, "C:\\real\\.\\dir", std::nullopt},
    };
    for (const Case& c : cases) {
        const Result<std::string> r = c.platform->resolve_location(c.path);
        if (c.resolved) {
            ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().text();
            EXPECT_EQ(*r, *c.resolved) << c.path;
        } else {
            // The value is streamed only when the check fails, which is just when r holds one.
            EXPECT_FALSE(r.ok()) << c.path << " -> " << *r;
        }
    }
    // A removal from the resolved folder is one the pinned removal accepts;
    // the same file named through the link is refused.
    tree.write_file("d/data/f.tmp");
    // The refused call comes first, while the file is still there: had it removed the file, the
    // next check would fail.
    EXPECT_FALSE(p.remove_file("C:\\to-d\\data\\f.tmp").ok());
    EXPECT_TRUE(p.remove_file(*p.resolve_location("C:\\to-d\\data") + "\\f.tmp").ok());
    EXPECT_FALSE(tree.exists("d/data/f.tmp"));
}

TEST(LinuxLocation, AVariableSetToNothingReadsAsUnsetYetIsThereOnEveryPlatform)
{
    const char* name = "SORVANE_TEST_LOCATION_VARIABLE";
    LinuxPlatform real(DriveMap::parse("C=/"));
    FakePlatform fake;
    // The two answers part on the empty value: environment_variable returns nothing for it, while
    // environment_variable_set still says true.
    struct Case { std::optional<std::string> value; std::optional<std::string> read; bool set; };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {std::string(""), std::nullopt, true},
        {std::string("C:\\T"), std::string("C:\\T"), true},
    };
    for (const Case& c : cases) {
        if (c.value)
            ::setenv(name, c.value->c_str(), 1);
        else
            ::unsetenv(name);
        // The real platform gets the value through the process environment, the fake through this
        // call; both need it before they are asked.
        fake.set_env(name, c.value);
        for (PlatformServices* p : {static_cast<PlatformServices*>(&real), static_cast<PlatformServices*>(&fake)}) {
            EXPECT_EQ(p->environment_variable(name), c.read) << (c.value ? *c.value : "unset");
            EXPECT_EQ(p->environment_variable_set(name), c.set) << (c.value ? *c.value : "unset");
        }
    }
    ::unsetenv(name);
}
