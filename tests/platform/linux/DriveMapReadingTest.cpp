// Reading the drive map: a map that names no usable drive, warnings that
// reach the programs, and drive folders reached through links.
#include "DriveMap.h"
#include "FixtureTree.h"
#include "LinuxPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

// Sets SORVANE_DRIVES for one scope and puts the former state back afterwards. It must be created
// before the LinuxPlatform that is to see the value.
class ScopedDrives {
public:
    explicit ScopedDrives(const std::string& value)
    {
        // The old value is copied into a string, because the pointer from getenv may not survive
        // the setenv that follows.
        if (const char* old = std::getenv("SORVANE_DRIVES"))
            old_ = old;
        ::setenv("SORVANE_DRIVES", value.c_str(), 1);
    }
    ~ScopedDrives()
    {
        // A variable that was not set is removed again, not left behind as an empty one.
        if (old_)
            ::setenv("SORVANE_DRIVES", old_->c_str(), 1);
        else
            ::unsetenv("SORVANE_DRIVES");
    }

private:
    std::optional<std::string> old_;
};

}  // namespace

TEST(DriveMapReading, OnlyAMapWithNoEntriesAtAllMeansTheRoot)
{
    struct Case { const char* text; std::vector<std::string> roots; bool error; std::size_t problems; };
    // Blank entries count as no entries, so " ;  ; " gives the root like an empty text does. Once
    // anything is written, a map without a usable drive is an error: the third case with a bad
    // letter, a relative path and a digit has three problems and no roots. One good drive is
    // enough to avoid the error, though the problem is still reported.
    const Case cases[] = {
        {"", {"C:\\"}, false, 0},
        {" ;  ; ", {"C:\\"}, false, 0},
        {"C=relative", {}, true, 1},
        {"nonsense", {}, true, 1},
        {"XY=/a; E=also-relative; 7=/x", {}, true, 3},
        {"C=", {}, true, 1},
        {"C=/srv;E=relative", {"C:\\"}, false, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const DriveMap map = DriveMap::parse(c.text, &problems);
        EXPECT_EQ(map.roots(), c.roots) << c.text;
        EXPECT_EQ(map.error().has_value(), c.error) << c.text;
        EXPECT_EQ(problems.size(), c.problems) << c.text;
        // With no drives nothing translates either way; falling back to the root here would let a
        // typing mistake open the whole file system.
        if (c.roots.empty()) {
            EXPECT_FALSE(map.to_native("C:\\"));
            EXPECT_FALSE(map.to_windows("/"));
        }
    }
}

TEST(DriveMapReading, ThePlatformKeepsEveryWarningAndTheError)
{
    {
        // The relative path and the second C are the two warnings. C=/srv remains usable, so there
        // is no error.
        ScopedDrives drives("C=/srv;E=relative;C=/again");
        LinuxPlatform p;
        EXPECT_EQ(p.configuration_warnings().size(), 2u);
        EXPECT_FALSE(p.configuration_error());
    }
    {
        ScopedDrives drives("C=relative");
        LinuxPlatform p;
        EXPECT_EQ(p.configuration_warnings().size(), 1u);
        ASSERT_TRUE(p.configuration_error());
        EXPECT_NE(p.configuration_error()->find("C=relative"), std::string::npos);
        // Listing the roots succeeds with an empty list, whereas listing a directory on the
        // missing drive fails.
        EXPECT_TRUE(p.list_drive_roots()->empty());
        EXPECT_FALSE(p.drive_exists("C:\\"));
        EXPECT_FALSE(p.list_directory("C:\\", false).ok());
    }
}

TEST(DriveMapReading, ADriveFolderReachedThroughALinkIsResolvedOnceAndNothingBelowIsFollowed)
{
    FixtureTree tree;
    tree.write_file("real/Temp/a.tmp", 3);
    tree.write_file("elsewhere/precious", 5);
    fs::create_directory_symlink(tree.native("real"), tree.native("link"));
    fs::create_directory_symlink(tree.native("elsewhere"), tree.native("real/to-elsewhere"));
    // C is given through the link and D names a folder that does not exist, to show that only the
    // first is changed by resolving.
    ScopedDrives drives("C=" + tree.native("link").string() + ";D=" + tree.native("missing").string());
    LinuxPlatform p;

    ASSERT_EQ(p.drive_map().drives().size(), 2u);
    EXPECT_EQ(p.drive_map().drives()[0].native, tree.native("real").string());
    EXPECT_EQ(p.drive_map().drives()[1].native, tree.native("missing").string());  // nothing to resolve
    const auto root = p.list_directory("C:\\", true);
    ASSERT_TRUE(root.ok()) << root.error().text();
    // The two entries are Temp and the link to-elsewhere.
    EXPECT_EQ(root->size(), 2u);
    // Native paths in either spelling lie on C:.
    EXPECT_EQ(p.drive_map().to_windows(tree.native("link/Temp").string()).value_or("?"), "C:\\Temp");
    EXPECT_EQ(p.drive_map().to_windows(tree.native("real/Temp").string()).value_or("?"), "C:\\Temp");

    // Below the root a link is still a link.
    EXPECT_EQ(p.file_info("C:\\to-elsewhere")->type, EntryType::Link);
    EXPECT_FALSE(p.list_directory("C:\\to-elsewhere", false).ok());
    // The path passes through a link below the root, so the removal is refused and the file
    // outside the drive must survive.
    EXPECT_FALSE(p.remove_file("C:\\to-elsewhere\\precious").ok());
    EXPECT_TRUE(tree.exists("elsewhere/precious"));
    // An ordinary file on the same drive can be removed, which shows that the refusal above is due
    // to the link.
    EXPECT_TRUE(p.remove_file("C:\\Temp\\a.tmp").ok());
    EXPECT_FALSE(tree.exists("real/Temp/a.tmp"));
}
