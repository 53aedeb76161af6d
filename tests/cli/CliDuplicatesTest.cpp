/*
 * Tests the search for duplicate files from the command line: finding groups, choosing the copy
 * that stays, and moving the others to the recycle bin. The fixture plants one group of three
 * copies and one of two, with places and ages chosen so that each way of choosing gives a
 * different result. A run is judged by its status and output and, where files could move, by the
 * tree, the fake's bin and the journal. Those three have to stay unchanged unless --move-to-bin,
 * --keep and --yes are given together. The last tests cover the same search as a category of scan,
 * the exact text of the JSON, and the refusal to clean that category.
 */
#include "CliApp.h"
#include "CliRun.h"
#include "FakePlatform.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sorvane;
using namespace sorvane::testing;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using nlohmann::json;

namespace {

// One day in seconds, the unit in which put() takes the age of a file.
constexpr std::int64_t kDay = 86400;

// The figures in the tests come from these files: three copies of 5000 bytes and two of 4 bytes.
// One copy of each group is not redundant, which leaves 2 + 1 = 3 copies and 2 * 5000 + 4 = 10004
// bytes.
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
        // The fake's own bin takes what is moved there, on every system.
        fake.recycle_bin_items = std::vector<RecycleBinItem>{};
        tree.make_dir("program");
        fake.program_folder = tree.native("program").u8string();
        // Among the three pictures the one in old is the oldest at 90 days and the one in
        // Documents the newest at 10. Changing an age here changes which copy the --keep tests
        // expect to stay.
        put("C/Users/me/Pictures/a.jpg", std::string(5000, 'a'), 30 * kDay);
        put("C/Users/me/Pictures/old/a.jpg", std::string(5000, 'a'), 90 * kDay);
        put("C/Users/me/Documents/a copy.jpg", std::string(5000, 'a'), 10 * kDay);
        // In the pair of notes n1 is the newer by one day, so oldest keeps n2 and newest keeps n1.
        put("C/Users/me/Documents/n1.txt", "note", 5 * kDay);
        put("C/Users/me/Pictures/n2.txt", "note", 6 * kDay);
        // Four bytes like the notes but with other content: a search that compared sizes alone
        // would add it to their group.
        put("C/Users/me/Pictures/other.txt", "nope", kDay);
        // Has the content of the notes and is newer than both. If the search entered AppData, the
        // small group would have three files and newest would keep this one.
        put("C/Users/me/AppData/x.txt", "note", kDay);
    }

    // The age counts back from now, so the order of the copies by time is fixed while the times
    // themselves change from run to run.
    void put(const std::string& relative, const std::string& content, std::int64_t age_seconds)
    {
        put_file(tree, relative, content, age_seconds);
    }

    // The tests take an empty text as the sign that a run wrote no journal.
    std::string journal() const { return read_text(tree.native("program/cleaner.log")); }

    // Calls within a test share one tree and one bin. Tests that loop over several command lines
    // rely on the earlier ones having moved nothing.
    CliRun run(std::vector<std::string> args) { return run_cli(fake, std::move(args)); }
};

// The groups with the paths of their copies (their times vary with the run).
json paths_of(const json& groups)
{
    // Starts as an empty array, since a default json value is null and would not equal [] when
    // there are no groups.
    json list = json::array();
    for (const json& g : groups) {
        json paths = json::array();
        for (const json& f : g.at("files")) {
            // EXPECT is needed here: ASSERT returns without a value and does not compile in a
            // function that returns json.
            EXPECT_TRUE(f.at("modified").is_string()) << f;
            paths.push_back(f.at("path"));
        }
        // Takes over the size and the paths alone, so the same helper serves the output of
        // duplicates and of scan.
        list.push_back(json{{"size", g.at("size")}, {"files", paths}});
    }
    return list;
}

}  // namespace

TEST_F(CliDuplicatesTest, JsonListsTheGroupsLargestWasteFirstWithTheFigures)
{
    const CliRun r = run({"duplicates", "--json", "C:\\Users\\me\\Pictures", "C:\\Users\\me\\Documents"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    // The large group comes first, with 10000 redundant bytes against 4. Within a group the files
    // are ordered by path, so Documents precedes Pictures although Pictures was named first on the
    // command line.
    EXPECT_EQ(paths_of(j.at("groups")), json::parse(R"([
            {"size": 5000, "files": ["C:\\Users\\me\\Documents\\a copy.jpg", "C:\\Users\\me\\Pictures\\a.jpg",
                                     "C:\\Users\\me\\Pictures\\old\\a.jpg"]},
            {"size": 4, "files": ["C:\\Users\\me\\Documents\\n1.txt", "C:\\Users\\me\\Pictures\\n2.txt"]}
        ])"));
    // Counts the redundant copies, not the five files listed.
    EXPECT_EQ(j.at("count"), 3);
    EXPECT_EQ(j.at("bytes"), 10004);
    // The fields about moving appear when a move was asked for, so their absence tells a listing
    // from a move that moved nothing.
    EXPECT_FALSE(j.contains("moved_count"));
    EXPECT_EQ(journal(), "") << "a listing writes no journal";
}

// A minimum of 5 drops the 4-byte group. The byte count is printed beside the size because small
// sizes round away: 5000 bytes are 0.0048 MB and print as 0.00, while the redundant 10000 are
// 0.0095 and print as 0.01.
TEST_F(CliDuplicatesTest, MinimumSizeAndTextOutput)
{
    const CliRun r = run({"duplicates", "--min-size", "5", "C:\\Users\\me"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "3 copies of 0.00 MB (5000 bytes), 0.01 MB redundant:\n"
              "    C:\\Users\\me\\Documents\\a copy.jpg\n"
              "    C:\\Users\\me\\Pictures\\a.jpg\n"
              "    C:\\Users\\me\\Pictures\\old\\a.jpg\n"
              "total: 1 groups, 2 redundant copies, 0.01 MB\n");
}

// The search is the window's: a copy in an AppData folder is the program's.
TEST_F(CliDuplicatesTest, NeverSearchesAnAppDataFolder)
{
    // The minimum of 4 keeps the notes in the search, so x.txt would be listed if its folder were
    // entered.
    const CliRun r = run({"duplicates", "--json", "--min-size", "4", "--keep", "oldest", "C:\\Users\\me"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("AppData"), std::string::npos) << r.out;
    // Nor does one named as the folder to search offer its copies to go.
    const CliRun inside = run({"duplicates", "--keep", "oldest", "C:\\Users\\me\\AppData"});
    // Naming the folder itself is refused with a reason, since an empty result would read as if it
    // held no duplicates.
    EXPECT_EQ(inside.status, 2);
    EXPECT_NE(inside.err.find("an AppData folder: its copies are never chosen to go"), std::string::npos) << inside.err;
}

TEST_F(CliDuplicatesTest, BadArgumentsSearchAndMoveNothing)
{
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // 18446744073709551616 is 2 to the power of 64, one more than a 64-bit count can hold. The
    // switches for moving depend on each other: --move-to-bin needs both --keep and --yes, and
    // --yes alone is refused too. In the first and last cases a good folder comes before the bad
    // one, and the good one must not be searched or changed either.
    const Case cases[] = {
        {{"duplicates", "C:\\Users\\me", "C:\\missing"}, "C:\\missing"},
        {{"duplicates", "--json", "C:\\Users\\me\\Pictures\\a.jpg"}, "is not a folder"},
        {{"duplicates", "relative\\folder"}, "is not a full Windows path"},
        {{"duplicates"}, "folders"},
        // A count of bytes is a whole number, 0 or more: "-1" must not wrap
        // round to the largest size and find nothing.
        {{"duplicates", "--min-size", "-1", "C:\\Users\\me"}, "--min-size takes a number of bytes"},
        {{"duplicates", "--min-size=-1", "C:\\Users\\me"}, "--min-size takes a number of bytes"},
        {{"duplicates", "--min-size", "1.5", "C:\\Users\\me"}, "--min-size"},
        {{"duplicates", "--min-size", "10k", "C:\\Users\\me"}, "--min-size"},
        {{"duplicates", "--min-size", "", "C:\\Users\\me"}, "--min-size"},
        {{"duplicates", "--min-size", "18446744073709551616", "C:\\Users\\me"}, "--min-size"},
        {{"duplicates", "--move-to-bin", "--yes", "C:\\Users\\me"}, "--move-to-bin needs --keep"},
        {{"duplicates", "--move-to-bin", "--keep", "oldest", "C:\\Users\\me"}, "add --yes"},
        {{"duplicates", "--yes", "--keep", "oldest", "C:\\Users\\me"}, "--yes goes with --move-to-bin"},
        {{"duplicates", "--move-to-bin", "--yes", "--keep", "eldest", "C:\\Users\\me"}, "--keep takes oldest, newest"},
        {{"duplicates", "--move-to-bin", "--yes", "--keep", "C:\\Users\\me\\Nowhere", "C:\\Users\\me"},
         "is not a folder"},
        {{"duplicates", "--move-to-bin", "--yes", "--keep", "oldest", "C:\\Users\\me", "C:\\Users\\me\\Pictures\\a.jpg"},
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2);
        // A refused run prints nothing on standard output, with --json as well, so a script cannot
        // take part of a result for a whole one.
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // All the cases ran on the same fake, so one look after the loop shows whether any of them
    // moved a file.
    EXPECT_TRUE(fake.recycle_bin_items->empty());
    EXPECT_EQ(journal(), "");
    for (const char* still : {"C/Users/me/Pictures/a.jpg", "C/Users/me/Pictures/old/a.jpg",
                              "C/Users/me/Documents/a copy.jpg", "C/Users/me/Documents/n1.txt"})
        EXPECT_TRUE(tree.exists(still)) << still;
}

// The two ends of the range of --min-size. The largest 64-bit value is accepted and matches no
// file, which is a normal result and not an error. With 0 the two usual groups are found, as the
// tree holds no empty files.
TEST_F(CliDuplicatesTest, TheLargestCountOfBytesAndNoneAtAllAreCounts)
{
    EXPECT_EQ(run({"duplicates", "--min-size", "18446744073709551615", "C:\\Users\\me"}).out,
              "total: 0 groups, 0 redundant copies, 0.00 MB\n");
    const CliRun all = run({"duplicates", "--json", "--min-size", "0", "C:\\Users\\me"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(json::parse(all.out).at("groups").size(), 2u);
}

// A folder that cannot be listed would pass for one without duplicates.
TEST_F(CliDuplicatesTest, AFolderThatCannotBeListedIsAnError)
{
    fake.unlistable.insert("C:\\Users\\me\\Documents");
    // The three forms are a text listing, a JSON listing and a real move. In the first and third,
    // Pictures can be read and holds two copies of its own, but the run has to fail as a whole and
    // not report or move on half of the search.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"duplicates", "C:\\Users\\me\\Pictures", "C:\\Users\\me\\Documents"},
          std::vector<std::string>{"duplicates", "--json", "C:\\Users\\me\\Documents"},
          std::vector<std::string>{"duplicates", "--move-to-bin", "--yes", "--keep", "newest",
                                   "C:\\Users\\me\\Pictures", "C:\\Users\\me\\Documents"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("sorvane-cli: folder C:\\Users\\me\\Documents cannot be listed: "), std::string::npos)
            << r.err;
    }
    EXPECT_TRUE(fake.recycle_bin_items->empty());
    // This is the copy at risk: with newest, a search of Pictures alone would keep the 30-day-old
    // picture and move this one, aged 90 days.
    EXPECT_TRUE(tree.exists("C/Users/me/Pictures/old/a.jpg"));
}

// Which copy stays: the window's automatic choice, with the oldest or the
// newest winning where age decides; or every copy in a folder the user
// names, and nothing of a group without one there. --keep alone only says
// what would go.
TEST_F(CliDuplicatesTest, KeepSaysWhichCopyStaysAndMovesNothingWithoutMoveToBin)
{
    // The lines are looked for anywhere in the output, so their order is not checked; the total is
    // the closing part of the summary.
    struct Case {
        const char* keep;
        std::vector<std::string> lines;
        const char* total;
    };
    // With oldest or newest, three copies go, 10004 bytes or 0.01 MB. With Pictures, both pictures
    // inside it stay, so one picture and one note go: 5004 bytes, which prints as 0.00 MB. Its
    // trailing backslash must not stop the folder from matching. With Pictures\old, two pictures
    // go, 10000 bytes, and the notes all stay because neither lies there.
    const Case cases[] = {
        {"oldest",
         {"    move     C:\\Users\\me\\Documents\\a copy.jpg\n", "    move     C:\\Users\\me\\Pictures\\a.jpg\n",
          "    keep     C:\\Users\\me\\Pictures\\old\\a.jpg\n", "    move     C:\\Users\\me\\Documents\\n1.txt\n",
          "    keep     C:\\Users\\me\\Pictures\\n2.txt\n"},
         "would move 3 copies (0.01 MB)"},
        {"newest",
         {"    keep     C:\\Users\\me\\Documents\\a copy.jpg\n", "    move     C:\\Users\\me\\Pictures\\a.jpg\n",
          "    move     C:\\Users\\me\\Pictures\\old\\a.jpg\n", "    keep     C:\\Users\\me\\Documents\\n1.txt\n",
          "    move     C:\\Users\\me\\Pictures\\n2.txt\n"},
         "would move 3 copies (0.01 MB)"},
        {"C:\\Users\\me\\Pictures\\",
         {"    move     C:\\Users\\me\\Documents\\a copy.jpg\n", "    keep     C:\\Users\\me\\Pictures\\a.jpg\n",
          "    keep     C:\\Users\\me\\Pictures\\old\\a.jpg\n", "    move     C:\\Users\\me\\Documents\\n1.txt\n"},
         "would move 2 copies (0.00 MB)"},
        {"C:\\Users\\me\\Pictures\\old",
         {"    move     C:\\Users\\me\\Documents\\a copy.jpg\n", "    move     C:\\Users\\me\\Pictures\\a.jpg\n",
          "    keep     C:\\Users\\me\\Pictures\\old\\a.jpg\n", "    keep     C:\\Users\\me\\Documents\\n1.txt\n",
          "    keep     C:\\Users\\me\\Pictures\\n2.txt\n",
          "    (no copy lies in C:\\Users\\me\\Pictures\\old: every copy stays)\n"},
         "would move 2 copies (0.01 MB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        const CliRun r = run({"duplicates", "--keep", c.keep, "C:\\Users\\me"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& line : c.lines)
            EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
        // The summary names the switches that would carry out the move, and the phrase "would
        // move" marks it as a preview.
        EXPECT_NE(r.out.find(std::string("; --move-to-bin --yes ") + c.total + " to the recycle bin\n"),
                  std::string::npos)
            << r.out;
    }
    // Also what makes the loop valid: had one run moved a file, the next would have searched a
    // different tree.
    EXPECT_TRUE(fake.recycle_bin_items->empty());
    EXPECT_EQ(journal(), "");
}

TEST_F(CliDuplicatesTest, MoveToBinMovesWhatIsNotKeptAndJournalsEachMove)
{
    const CliRun r = run({"duplicates", "--json", "--move-to-bin", "--yes", "--keep", "oldest", "C:\\Users\\me"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    // Two pictures and one note are moved, 5000 + 5000 + 4 bytes, the same figures that a listing
    // gives as count and bytes.
    EXPECT_EQ(j.at("moved_count"), 3);
    EXPECT_EQ(j.at("moved_bytes"), 10004);
    EXPECT_EQ(j.at("skipped"), 0);
    EXPECT_EQ(j.at("failed"), 0);
    // The files stay in path order after the move, so the kept copy, Pictures\old\a.jpg, is at
    // index 2 and not at the front.
    const json& first = j.at("groups").at(0).at("files");
    EXPECT_EQ(first.at(0).at("outcome"), "moved");
    EXPECT_EQ(first.at(1).at("outcome"), "moved");
    EXPECT_EQ(first.at(2).at("outcome"), "kept");

    for (const char* gone : {"C/Users/me/Documents/a copy.jpg", "C/Users/me/Pictures/a.jpg", "C/Users/me/Documents/n1.txt"})
        EXPECT_FALSE(tree.exists(gone)) << gone;
    // Besides the two kept copies, x.txt has to stay: it has the content of the notes, but lies in
    // AppData.
    for (const char* stays : {"C/Users/me/Pictures/old/a.jpg", "C/Users/me/Pictures/n2.txt", "C/Users/me/AppData/x.txt"})
        EXPECT_TRUE(tree.exists(stays)) << stays;
    // Shows that the files went to the bin and were not simply deleted.
    ASSERT_EQ(fake.recycle_bin_items->size(), 3u);

    const std::string text = journal();
    EXPECT_NE(text.find("开始清理 C:\\  项目: "), std::string::npos) << text;
    EXPECT_NE(text.find("[移至回收站] 文件 5000 字节 | C:\\Users\\me\\Documents\\a copy.jpg\n"), std::string::npos);
    EXPECT_NE(text.find("[移至回收站] 文件 5000 字节 | C:\\Users\\me\\Pictures\\a.jpg\n"), std::string::npos);
    EXPECT_NE(text.find("[移至回收站] 文件 4 字节 | C:\\Users\\me\\Documents\\n1.txt\n"), std::string::npos);
    // The closing line counts files moved to the bin as removed, and its byte total is the sum of
    // the three records above.
    EXPECT_NE(text.find("清理结束  共删除 3 个文件，0.01 MB (10004 字节)，失败 0 个\n"), std::string::npos) << text;
}

// Right before each move the copy is compared with the one kept: a copy
// that changed since it was found stays, is said, and is written to the
// journal with its reason; the run then exits 1.
TEST_F(CliDuplicatesTest, ACopyChangedSinceTheSearchStaysAndIsJournaled)
{
    // The journal is opened after the search and before the first move:
    // from then on the next copy to be read is changed first.
    const auto journal_file = tree.native("program/cleaner.log");
    // Limits the change to one time, and afterwards tells whether the hook was reached at all.
    bool changed = false;
    // The hook captures local variables by reference, which is valid because the run below ends
    // before they go out of scope. Testing for the journal file tells the comparison before a move
    // from the reads of the search, which open the same path earlier.
    fake.before_open = [&](const std::string& path) {
        if (!changed && std::filesystem::exists(journal_file) && path == "C:\\Users\\me\\Documents\\a copy.jpg") {
            changed = true;
            // The new content has the same length, so the size alone does not reveal the change.
            std::ofstream(tree.native("C/Users/me/Documents/a copy.jpg"), std::ios::binary) << std::string(5000, 'b');
        }
    };
    // The minimum of 5 leaves out the notes, so the figures below concern the two pictures that
    // are to go.
    const CliRun r = run({"duplicates", "--move-to-bin", "--yes", "--keep", "oldest", "--min-size", "5", "C:\\Users\\me"});
    // Proves that the copy was opened again after the journal began; without that the test would
    // not have exercised the comparison.
    EXPECT_TRUE(changed);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("    skipped  C:\\Users\\me\\Documents\\a copy.jpg: it is gone or changed since it was found\n"),
              std::string::npos)
        << r.out;
    // Skipping concerns the one copy: the other redundant copy of the same group is still moved.
    EXPECT_NE(r.out.find("    moved    C:\\Users\\me\\Pictures\\a.jpg\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; moved 1 copies (0.00 MB) to the recycle bin, 1 skipped, 0 failed\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(tree.exists("C/Users/me/Documents/a copy.jpg"));
    const std::string text = journal();
    EXPECT_NE(text.find("[跳过] C:\\Users\\me\\Documents\\a copy.jpg | 文件已不存在或已改变\n"), std::string::npos) << text;
    // A skipped copy is counted apart from failures: one removed, 5000 bytes, none failed, one
    // skipped.
    EXPECT_NE(text.find("删除 1 个文件，0.00 MB (5000 字节)，失败 0 个，跳过 1 个\n"), std::string::npos) << text;
}

TEST_F(CliDuplicatesTest, ACopyTheBinRefusesIsAFailure)
{
    // The bin refuses one of the two pictures that oldest would move. The other still goes, so the
    // run ends with one moved, one failed and status 1.
    fake.recycle_refused.insert("C:\\Users\\me\\Pictures\\a.jpg");
    const CliRun r = run({"duplicates", "--json", "--move-to-bin", "--yes", "--keep", "oldest", "--min-size", "5",
                          "C:\\Users\\me"});
    EXPECT_EQ(r.status, 1) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j.at("moved_count"), 1);
    EXPECT_EQ(j.at("failed"), 1);
    // Index 1 in path order, between the copy in Documents and the one in old.
    const json& refused = j.at("groups").at(0).at("files").at(1);
    EXPECT_EQ(refused.at("path"), "C:\\Users\\me\\Pictures\\a.jpg");
    EXPECT_EQ(refused.at("outcome"), "failed");
    // rfind with position 0 can match at the start alone, so this tests a prefix; what follows is
    // the reason the platform gave.
    EXPECT_EQ(refused.at("reason").get<std::string>().rfind("the recycle bin refused it: ", 0), 0u) << refused;
    EXPECT_NE(journal().find("[失败] C:\\Users\\me\\Pictures\\a.jpg | "), std::string::npos) << journal();
    // A refused copy must remain where it was and not be deleted in some other way.
    EXPECT_TRUE(tree.exists("C/Users/me/Pictures/a.jpg"));
}

// The category takes no folders from the command line, yet has to find the same groups as the
// duplicates command and leave out the AppData copy too. Its count is that of the redundant
// copies, 3 and not 5.
TEST_F(CliDuplicatesTest, ScanJsonCarriesTheGroupsOfTheCategory)
{
    const CliRun r = run({"scan", "--json", "duplicate_files"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    const json& category = j.at("categories").at(0);
    EXPECT_EQ(category.at("count"), 3);
    EXPECT_EQ(paths_of(category.at("groups")), json::parse(R"([
        {"size": 5000, "files": ["C:\\Users\\me\\Documents\\a copy.jpg", "C:\\Users\\me\\Pictures\\a.jpg",
                                 "C:\\Users\\me\\Pictures\\old\\a.jpg"]},
        {"size": 4, "files": ["C:\\Users\\me\\Documents\\n1.txt", "C:\\Users\\me\\Pictures\\n2.txt"]}
    ])"));
}

// The JSON is written a group at a time, in the very text the JSON library
// gives the whole document (the output parsed and dumped again is the
// output): the keys of an object by name, as the library orders them, and
// the scan's fields in the order the scan writes them.
TEST_F(CliDuplicatesTest, JsonWrittenAGroupAtATimeIsTheTextOfTheWholeDocument)
{
#ifndef _WIN32
    // A name that is no UTF-8 carries its bytes beside the text.
    put("C/Users/me/Pictures/bad\xff.jpg", std::string(5000, 'a'), 20 * kDay);
#endif
    // Affects the last run of the table alone, as the others move nothing; it brings a failed
    // outcome with its reason into the JSON under test.
    fake.recycle_refused.insert("C:\\Users\\me\\Pictures\\a.jpg");
    struct Run {
        std::vector<std::string> args;
        bool groups;  // whether any group is found
    };
    // Each row gives the JSON another shape: a plain listing, outcomes, a group without a copy in
    // the kept folder, no groups, the scan's form, and a real move. The minimum of 100000 bytes is
    // above the size of the planted files, which gives the empty list.
    const Run runs[] = {
        {{"duplicates", "--json", "C:\\Users\\me"}, true},
        {{"duplicates", "--json", "--keep", "oldest", "C:\\Users\\me"}, true},
        {{"duplicates", "--json", "--keep", "C:\\Users\\me\\Pictures\\old", "C:\\Users\\me"}, true},
        {{"duplicates", "--json", "--min-size", "100000", "C:\\Users\\me"}, false},
        {{"scan", "--json", "duplicate_files"}, true},
        // Last: it moves copies, one of which the bin refuses.
        {{"duplicates", "--json", "--move-to-bin", "--yes", "--keep", "oldest", "C:\\Users\\me"}, true},
    };
    for (const Run& run_of : runs) {
        const std::vector<std::string>& args = run_of.args;
        SCOPED_TRACE(args.size() > 2 ? args[2] + " " + args.back() : args[0]);
        const CliRun r = run(args);
        // The status is not asserted, because the last run includes a refused copy and does not
        // end with 0.
        ASSERT_FALSE(r.out.empty()) << r.err;
        // json sorts the keys of an object by name, while ordered_json keeps them as read, so the
        // scan's own field order survives parsing. The arguments of dump must match the program's
        // format: an indent of two spaces, non-ASCII text left unescaped, and invalid UTF-8
        // replaced where the default would throw.
        const std::string whole = args[0] == "scan"
                                      ? nlohmann::ordered_json::parse(r.out).dump(2, ' ', false,
                                                                                  json::error_handler_t::replace)
                                      : json::parse(r.out).dump(2, ' ', false, json::error_handler_t::replace);
        EXPECT_EQ(r.out, whole + "\n");
        // An empty list has to be written as [] on the same line, which is the special case when
        // groups are written one at a time.
        EXPECT_EQ(r.out.find("\"groups\": []") == std::string::npos, run_of.groups);
    }
}

// A clean of the category would search every drive and move nothing: it is
// refused, nothing else of the command line runs, and the way to remove
// duplicates is named.
TEST_F(CliDuplicatesTest, CleanOfDuplicateFilesIsRefusedWithTheWayToDoIt)
{
    // Gives the second command line something to clean: prefetch is named before the refused
    // category, and this file shows that it was not run first.
    tree.write_file("C/Windows/Prefetch/A.pf", 10);
    // The third form has no --yes. It has to get the same directions as the others, not just a
    // request to confirm.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"clean", "--yes", "duplicate_files"},
          std::vector<std::string>{"clean", "--yes", "--json", "prefetch", "duplicate_files"},
          std::vector<std::string>{"clean", "duplicate_files"}}) {
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("sorvane-cli duplicates --move-to-bin --keep oldest|newest|FOLDER --yes FOLDER...\n"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_TRUE(tree.exists("C/Users/me/Documents/a copy.jpg"));
    EXPECT_EQ(journal(), "");
}
