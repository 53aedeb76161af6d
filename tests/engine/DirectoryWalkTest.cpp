/*
 * Runs DirectoryWalk over a small tree on a fixture drive and checks the visiting order in both
 * directions, pruning, folders that cannot be listed, early stops and links. The tests mostly go
 * through the fixture's walk(), whose visitor takes a copy of each directory's names, so the
 * expectations compare plain strings after the walk has ended. Tests that need a fixed listing
 * order use a platform that sorts names in reverse; the others sort the visits or search them by
 * path.
 */
#include "DirectoryWalk.h"
#include "FakePlatform.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureDrive;

namespace {

// Lists every folder in reverse name order: an order no file system gives by
// itself, so a walk that sorts (or reverses) what it is given shows.
class ReverseListingPlatform : public FakePlatform {
public:
    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        // A failed listing is returned untouched, since there are no entries to sort behind the
        // error.
        auto entries = FakePlatform::list_directory(path, with_details);
        if (entries) {
            std::sort(entries->begin(), entries->end(),
                      [](const DirEntry& a, const DirEntry& b) { return a.name > b.name; });
        }
        return entries;
    }
};

// Holds copied names, so a later change to the walk's own Directory does not alter what was
// recorded.
struct Visit {
    std::string path;
    std::vector<std::string> subdirs;
    std::vector<std::string> files;
    std::vector<std::string> others;
};

std::vector<std::string> names(const std::vector<DirEntry>& entries)
{
    std::vector<std::string> out;
    for (const DirEntry& e : entries)
        out.push_back(e.name);
    return out;
}

// The initialiser is positional and must follow the field order of Visit.
Visit record(const DirectoryWalk::Directory& dir)
{
    return {dir.path, names(dir.subdirs), names(dir.files), names(dir.others)};
}

std::vector<std::string> paths(const std::vector<Visit>& visits)
{
    std::vector<std::string> out;
    for (const Visit& v : visits)
        out.push_back(v.path);
    return out;
}

// C:\root holds m.txt, z.txt, a\x.txt and b\c\y.txt.
class DirectoryWalkTest : public ::testing::Test {
protected:
    // Only files are named; their parent folders come with them. A full walk therefore makes four
    // visits: root, a, b and b\c.
    void SetUp() override
    {
        FixtureDrive& d = drive_;
        d.file("C:\\root\\m.txt");
        d.file("C:\\root\\z.txt");
        d.file("C:\\root\\a\\x.txt");
        d.file("C:\\root\\b\\c\\y.txt");
    }

    std::vector<Visit> walk(PlatformServices& platform, bool bottom_up, const std::string& prune = {})
    {
        DirectoryWalk walk(platform, true);
        std::vector<Visit> visits;
        const DirectoryWalk::Visitor visitor = [&](DirectoryWalk::Directory& dir) {
            // Recorded before the erase below, so the snapshot still lists a folder that is about
            // to be pruned.
            visits.push_back(record(dir));
            // This edits the walk's own list through the reference, which is how a visitor keeps a
            // top-down walk out of a subfolder.
            dir.subdirs.erase(std::remove_if(dir.subdirs.begin(), dir.subdirs.end(),
                                             [&](const DirEntry& e) { return e.name == prune; }),
                              dir.subdirs.end());
            return true;
        };
        if (bottom_up)
            walk.bottom_up("C:\\root", visitor);
        else
            walk.top_down("C:\\root", visitor);
        return visits;
    }

    FixtureDrive drive_;
};

}  // namespace

TEST_F(DirectoryWalkTest, KeepsTheListingOrderAndSortsEntriesByKind)
{
    ReverseListingPlatform reverse;
    // This platform is separate from drive_.fake and needs its own mapping of C: onto the same
    // tree.
    reverse.map_drive('C', drive_.tree.windows_path("C"));

    const auto top_down = walk(reverse, false);
    // The walk is depth first: b is listed before a, and b\c is finished before a is reached.
    EXPECT_EQ(paths(top_down),
              (std::vector<std::string>{"C:\\root", "C:\\root\\b", "C:\\root\\b\\c", "C:\\root\\a"}));
    ASSERT_FALSE(top_down.empty());
    EXPECT_EQ(top_down[0].subdirs, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(top_down[0].files, (std::vector<std::string>{"z.txt", "m.txt"}));
    EXPECT_TRUE(top_down[0].others.empty());

    const auto bottom_up = walk(reverse, true);
    // Children now come before their parent, but siblings keep the listing order, so b still
    // precedes a.
    EXPECT_EQ(paths(bottom_up),
              (std::vector<std::string>{"C:\\root\\b\\c", "C:\\root\\b", "C:\\root\\a", "C:\\root"}));
    ASSERT_EQ(bottom_up.size(), 4u);
    // Bottom-up, root is the last of the four visits (index 3) and b\c the first (index 0).
    EXPECT_EQ(bottom_up[3].subdirs, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(bottom_up[0].files, (std::vector<std::string>{"y.txt"}));
}

TEST_F(DirectoryWalkTest, TopDownPruningKeepsTheWalkOutOfRemovedFolders)
{
    ReverseListingPlatform reverse;
    reverse.map_drive('C', drive_.tree.windows_path("C"));
    // Removing b also loses b\c, which can only be reached through it.
    EXPECT_EQ(paths(walk(reverse, false, "b")), (std::vector<std::string>{"C:\\root", "C:\\root\\a"}));
    EXPECT_EQ(paths(walk(reverse, false, "a")),
              (std::vector<std::string>{"C:\\root", "C:\\root\\b", "C:\\root\\b\\c"}));
}

TEST_F(DirectoryWalkTest, UnlistableFoldersAreSkippedSilently)
{
    FakePlatform& fake = drive_.fake;
    fake.unlistable.insert("C:\\root\\b");
    for (bool bottom_up : {false, true}) {
        auto visited = paths(walk(fake, bottom_up));
        // The plain fake promises no order here, so the paths are sorted before comparing.
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(visited, (std::vector<std::string>{"C:\\root", "C:\\root\\a"})) << bottom_up;
    }
    fake.unlistable.insert("C:\\root");
    EXPECT_TRUE(walk(fake, false).empty());
    EXPECT_TRUE(walk(fake, true).empty());
    // A direct list() returns the error that the walks above pass over.
    DirectoryWalk direct(fake, false);
    const auto listed = direct.list("C:\\root");
    ASSERT_FALSE(listed.ok());
    EXPECT_TRUE(listed.error().permission_denied);
}

TEST_F(DirectoryWalkTest, AVisitorCanEndTheWalk)
{
    for (bool bottom_up : {false, true}) {
        DirectoryWalk w(drive_.fake, false);
        int visits = 0;
        // Returns true on the first visit and false on the second. A count of 2 shows that the
        // walk goes on after true and stops after false, as the tree has four folders.
        const DirectoryWalk::Visitor stop = [&](DirectoryWalk::Directory&) { return ++visits < 2; };
        if (bottom_up)
            w.bottom_up("C:\\root", stop);
        else
            w.top_down("C:\\root", stop);
        EXPECT_EQ(visits, 2) << bottom_up;
    }
}

TEST_F(DirectoryWalkTest, LinksAreListedAmongOthersAndNeverEntered)
{
    drive_.file("C:\\outside\\precious.txt");
    drive_.file("C:\\outside\\deeper\\also.txt");
    if (!drive_.dir_link("C:\\root\\link", "C\\outside"))
        GTEST_SKIP() << "this system cannot make directory links here";
    for (bool bottom_up : {false, true}) {
        const auto visits = walk(drive_.fake, bottom_up);
        for (const Visit& v : visits)
            EXPECT_EQ(v.path.find("link"), std::string::npos) << v.path;
        // Root comes first top-down and last bottom-up, so it is found by path.
        const auto root = std::find_if(visits.begin(), visits.end(), [](const Visit& v) { return v.path == "C:\\root"; });
        ASSERT_NE(root, visits.end());
        EXPECT_EQ(root->others, (std::vector<std::string>{"link"}));
        EXPECT_EQ(std::count(root->subdirs.begin(), root->subdirs.end(), "link"), 0);
        // The same four folders as without the link; entering it would add outside and deeper.
        EXPECT_EQ(visits.size(), 4u);
    }
    DirectoryWalk w(drive_.fake, true);
    const auto listed = w.list("C:\\root");
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->others.size(), 1u);
    EXPECT_EQ(listed->others[0].type, EntryType::Link);
}
