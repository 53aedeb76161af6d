/*
 * Checks the duplicates command and the duplicate_files category of scan against one set of files
 * with known contents. SetUp() writes three equal large files, two equal small ones and two
 * decoys, and put() creates the folders they need. The tests then compare groups, order and totals
 * exactly, so changing one file in SetUp() shifts figures in several tests.
 */
#include "CliApp.h"
#include "CliRun.h"
#include "FakePlatform.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace sorvane;
using namespace sorvane::testing;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using nlohmann::json;

namespace {

class CliDuplicatesTest : public ::testing::Test {
protected:
    FixtureTree tree;
    FakePlatform fake;

    void SetUp() override
    {
        tree.make_dir("C");
        tree.make_dir("D");
        fake.map_drive('C', tree.windows_path("C"));
        fake.map_drive('D', tree.windows_path("D"));
        fake.set_home(std::string("C:\\Users\\me"));
        put("C/Users/me/Pictures/a.jpg", std::string(5000, 'a'));
        put("C/Users/me/Pictures/old/a.jpg", std::string(5000, 'a'));
        put("C/Users/me/Documents/a copy.jpg", std::string(5000, 'a'));
        put("C/Users/me/Documents/n1.txt", "note");
        put("C/Users/me/Pictures/n2.txt", "note");
        // As long as "note" but different, so a search that compared sizes alone would group it
        // wrongly.
        put("C/Users/me/Pictures/other.txt", "nope");
        // A third "note" that the category scan must leave out: its group lists only the copies in
        // Documents and Pictures.
        put("C/Users/me/AppData/x.txt", "note");
    }

    void put(const std::string& relative, const std::string& content)
    {
        // An ofstream does not create folders. make_dir() is given a path below the tree's root,
        // so the root is stripped from the parent again.
        tree.make_dir(tree.native(relative).parent_path().lexically_relative(tree.native()).generic_string());
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before any scan.
        std::ofstream(tree.native(relative), std::ios::binary) << content;
    }

    CliRun run(std::vector<std::string> args) { return run_cli(fake, std::move(args)); }
};

TEST_F(CliDuplicatesTest, JsonListsTheGroupsLargestWasteFirstWithTheFigures)
{
    const CliRun r = run({"duplicates", "--json", "C:\\Users\\me\\Pictures", "C:\\Users\\me\\Documents"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A group of n files wastes n - 1 of them: two copies of 5000 bytes and one of 4 make a count
    // of 3 and 10004 bytes.
    const json expected = json::parse(R"({
        "groups": [
            {"size": 5000, "files": ["C:\\Users\\me\\Documents\\a copy.jpg", "C:\\Users\\me\\Pictures\\a.jpg",
                                     "C:\\Users\\me\\Pictures\\old\\a.jpg"]},
            {"size": 4, "files": ["C:\\Users\\me\\Documents\\n1.txt", "C:\\Users\\me\\Pictures\\n2.txt"]}
        ],
        "count": 3,
        "bytes": 10004
    })");
    EXPECT_EQ(json::parse(r.out), expected);
}

TEST_F(CliDuplicatesTest, MinimumSizeAndTextOutput)
{
    // A minimum of 5 drops the 4-byte group. One copy is about 0.0048 MB and prints as 0.00; the
    // two redundant ones are about 0.0095 MB and print as 0.01.
    const CliRun r = run({"duplicates", "--min-size", "5", "C:\\Users\\me"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "3 copies of 0.00 MB (5000 bytes), 0.01 MB redundant:\n"
              "    C:\\Users\\me\\Documents\\a copy.jpg\n"
              "    C:\\Users\\me\\Pictures\\a.jpg\n"
              "    C:\\Users\\me\\Pictures\\old\\a.jpg\n"
              "total: 1 groups, 2 redundant copies, 0.01 MB\n");
}

TEST_F(CliDuplicatesTest, AFolderThatIsNotThereScansNothing)
{
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // The first row mixes a good folder with a missing one, and the good one must not be scanned
    // either.
    const Case cases[] = {
        {{"duplicates", "C:\\Users\\me", "C:\\missing"}, "C:\\missing"},
        {{"duplicates", "--json", "C:\\Users\\me\\Pictures\\a.jpg"}, "is not a folder"},
        {{"duplicates", "relative\\folder"}, "is not a full Windows path"},
        {{"duplicates"}, "folders"},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(r.out, "") << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(CliDuplicatesTest, ScanJsonCarriesTheGroupsOfTheCategory)
{
    const CliRun r = run({"scan", "--json", "duplicate_files"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    const json& category = j.at("categories").at(0);
    // Counts redundant copies, not the five files listed in the groups.
    EXPECT_EQ(category.at("count"), 3);
    EXPECT_EQ(category.at("groups"), json::parse(R"([
        {"size": 5000, "files": ["C:\\Users\\me\\Documents\\a copy.jpg", "C:\\Users\\me\\Pictures\\a.jpg",
                                 "C:\\Users\\me\\Pictures\\old\\a.jpg"]},
        {"size": 4, "files": ["C:\\Users\\me\\Documents\\n1.txt", "C:\\Users\\me\\Pictures\\n2.txt"]}
    ])"));
}

}  // namespace
