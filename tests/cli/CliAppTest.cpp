/*
 * Runs the scan, clean and drives commands through run_cli against a fake platform and checks the
 * exit status, both output streams, the journal and the files left behind. Folders of a fixture
 * tree stand for the drives, so C:\Windows\Prefetch\A.pf in an argument or in the output is
 * C/Windows/Prefetch/A.pf in the tree. A test plants files and sets faults in the fake first, then
 * runs a command, then looks at both the text and the tree. The statuses seen here are 0 for a
 * finished run, 1 when some part could not be done, and 2 when the command line is refused and
 * nothing is touched.
 */
#include "CliApp.h"
#include "CliRun.h"
#include "DiskCleaner.h"
#include "FakePlatform.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace sorvane;
using namespace sorvane::testing;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using nlohmann::json;

namespace {

// Sizes are whole or quarter multiples of this, so figures such as 1.25 are exact as doubles and
// can be compared with EXPECT_EQ.
constexpr std::uint64_t MiB = 1048576;


// GoogleTest builds a new fixture object for each test, so files that one clean removes are back
// for the next test.
class CliAppTest : public ::testing::Test {
protected:
    // Declared before the fake and therefore destroyed after it: the fake holds paths into this
    // tree.
    FixtureTree tree;
    FakePlatform fake;

    // The temporary files differ in size by drive, 1 MiB on C and 2 MiB on D, so a size in the
    // output tells which drive was scanned.
    void SetUp() override
    {
        tree.make_dir("C");
        tree.make_dir("D");
        fake.map_drive('C', tree.windows_path("C"));
        fake.map_drive('D', tree.windows_path("D"));
        fake.set_home(std::string("C:\\Users\\me"));
        fake.recycle_bin_items = std::vector<RecycleBinItem>{};
        tree.make_dir("program");
        // The journal tests look for cleaner.log in this folder; replacing the path changes where
        // a clean tries to write it.
        fake.program_folder = tree.native("program").u8string();
        tree.write_file("C/Windows/Prefetch/A.pf", MiB);
        tree.write_file("C/Windows/Prefetch/B.pf", MiB / 4);
        tree.write_file("C/Windows/Temp/t.tmp", MiB);
        tree.write_file("D/Temp/d.tmp", 2 * MiB);
    }

    // Runs within one test share the fake and the tree, so a later run sees what an earlier one
    // removed.
    CliRun run(std::vector<std::string> args) { return run_cli(fake, std::move(args)); }
};

}  // namespace

// The keys go in as prefetch, temp and come back as temp, prefetch. The totals add both
// categories: 1 + 2 files and 1.0 + 1.25 MB.
TEST_F(CliAppTest, ScanJsonHasTheDocumentedShape)
{
    const CliRun r = run({"scan", "--json", "prefetch", "temp"});
    // ASSERT rather than EXPECT: json::parse throws on text that is not JSON, and stopping here
    // shows the error stream instead.
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["drive"], "C:\\");
    ASSERT_EQ(j["categories"].size(), 2u);
    // Table order, whatever order the keys were given in.
    EXPECT_EQ(j["categories"][0]["key"], "temp");
    EXPECT_EQ(j["categories"][0]["name"], "📁 临时文件");
    EXPECT_EQ(j["categories"][0]["count"], 1);
    EXPECT_EQ(j["categories"][0]["size_mb"], 1.0);
    EXPECT_EQ(j["categories"][1]["key"], "prefetch");
    EXPECT_EQ(j["categories"][1]["count"], 2);
    EXPECT_EQ(j["categories"][1]["size_mb"], 1.25);
    EXPECT_TRUE(j["categories"][1]["files"].is_array());
    EXPECT_EQ(j["total_count"], 3);
    EXPECT_EQ(j["total_mb"], 2.25);
}

// A large file in the cloud is counted by the part on this disk, and the
// record says so; a file of the usual kind carries no such field.
TEST_F(CliAppTest, ALargeFileInTheCloudSaysItsSizeIsThePartHere)
{
    tree.write_file("C/Users/me/OneDrive/film.mkv", 900 * MiB);
    tree.write_file("C/Users/me/Videos/home.mkv", 101 * MiB);
    // The two settings go together: the first marks the content as remote, the second says how
    // much of the 900 MiB is on this disk. Both are keyed by the Windows path, not by the path in
    // the tree.
    fake.content_remote.insert("C:\\Users\\me\\OneDrive\\film.mkv");
    fake.bytes_on_local_disk["C:\\Users\\me\\OneDrive\\film.mkv"] = 150 * MiB;

    const CliRun r = run({"scan", "--json", "large_files"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json files = json::parse(r.out)["categories"][0]["files"];
    ASSERT_EQ(files.size(), 2u);
    // With 150 MiB counted, the film still comes before the 101 MiB file, so the indexes below
    // hold.
    EXPECT_EQ(files[0]["name"], "film.mkv");
    EXPECT_EQ(files[0]["size_mb"], 150.0);
    EXPECT_EQ(files[0]["content_remote"], true);
    EXPECT_EQ(files[1]["name"], "home.mkv");
    // The field has to be absent, not present with the value false.
    EXPECT_FALSE(files[1].contains("content_remote"));

    const CliRun text = run({"scan", "large_files"});
    EXPECT_NE(text.out.find("OneDrive\\film.mkv  (in the cloud: the part on this disk)\n"), std::string::npos) << text.out;
    // Searches for just the start of the remark, so a change in the rest of its wording cannot
    // hide it on the wrong file.
    EXPECT_EQ(text.out.find("home.mkv  (in the cloud"), std::string::npos) << text.out;
}

TEST_F(CliAppTest, ScanDefaultsToAllFourteenAndHonoursTheDrive)
{
    const CliRun all = run({"scan", "--json"});
    ASSERT_EQ(all.status, 0) << all.err;
    const json j = json::parse(all.out);
    // The size is compared with the table itself, so a category added there is covered too. It is
    // an ASSERT because the loop indexes a const JSON array, which has no bounds check.
    ASSERT_EQ(j["categories"].size(), category_table().size());
    for (std::size_t i = 0; i < category_table().size(); ++i)
        EXPECT_EQ(j["categories"][i]["key"], category_table()[i].key);

    // The drive is given in lower case and without a backslash; the output has to name it as D:\.
    const CliRun d = run({"scan", "--drive", "d:", "--json", "temp"});
    ASSERT_EQ(d.status, 0) << d.err;
    const json jd = json::parse(d.out);
    EXPECT_EQ(jd["drive"], "D:\\");
    EXPECT_EQ(jd["categories"][0]["size_mb"], 2.0);  // D:\Temp, not C:\Windows\Temp
}

// One category fails and the other is still measured: the output stays complete JSON, the total
// counts the one temporary file, and the status is 1.
TEST_F(CliAppTest, AFailingCategoryCarriesItsErrorAndTheExitSaysSo)
{
    fake.unlistable.insert("C:\\Windows\\Prefetch");
    const CliRun r = run({"scan", "--json", "prefetch", "temp"});
    EXPECT_EQ(r.status, 1);
    const json j = json::parse(r.out);
    EXPECT_EQ(j["categories"][1]["key"], "prefetch");
    EXPECT_NE(j["categories"][1]["error"].get<std::string>().find("C:\\Windows\\Prefetch"), std::string::npos);
    EXPECT_EQ(j["categories"][1]["count"], 0);
    EXPECT_EQ(j["total_count"], 1);
}

TEST_F(CliAppTest, BadInputIsRefusedBeforeAnythingIsTouched)
{
    struct Case { std::vector<std::string> args; const char* message; };
    // The second case puts a bad key after a good one: the keys have to be checked before the
    // first category is cleaned. Q: is not among the mapped drives, and a clean without --yes is
    // refused like a wrong argument.
    const Case cases[] = {
        {{"scan", "nonsense"}, "unknown category key"},
        {{"clean", "--yes", "prefetch", "nonsense"}, "unknown category key"},
        {{"clean", "--yes", "--drive", "Q:", "prefetch"}, "drive Q:\\ does not exist"},
        {{"scan", "--drive", "C:\\Windows", "prefetch"}, "is not a drive"},
        {{"clean", "prefetch"}, "nothing cleaned"},
        {{"frobnicate"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args.size();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Standard output may carry help text, but no results.
        EXPECT_TRUE(r.out.empty() || r.out.find("Usage") != std::string::npos || r.out.find("sorvane-cli") != std::string::npos);
    }
    // Checked once after the loop, because the cases share one tree and a file removed by any of
    // them would still be gone here.
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/B.pf"));
}

TEST_F(CliAppTest, CleanRemovesLikeTheCleanWorkerAndReportsJson)
{
    // Lies in the cleaned folder without being a .pf file. It has to survive, and its 10 bytes
    // must not show in the 1.25 MB below.
    tree.write_file("C/Windows/Prefetch/keep.txt", 10);
    const CliRun r = run({"clean", "--json", "--yes", "prefetch", "large_files"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out);  // the engine's console lines stay off stdout
    ASSERT_EQ(j["categories"].size(), 2u);
    EXPECT_EQ(j["categories"][0]["key"], "prefetch");
    EXPECT_EQ(j["categories"][0]["cleaned_count"], 2);
    EXPECT_EQ(j["categories"][0]["cleaned_mb"], 1.25);
    // A category with nothing removed keeps its entry, with a count of 0.
    EXPECT_EQ(j["categories"][1]["key"], "large_files");
    EXPECT_EQ(j["categories"][1]["cleaned_count"], 0);
    EXPECT_FALSE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/keep.txt"));
}

// A category whose folder cannot be listed is left alone, while the next one is cleaned as usual;
// the status of 1 tells that the run was not complete.
TEST_F(CliAppTest, CleanSkipsACategoryThatCannotBeMeasured)
{
    fake.unlistable.insert("C:\\Windows\\Prefetch");
    const CliRun r = run({"clean", "--yes", "prefetch", "temp"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("not cleaned"), std::string::npos);
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_FALSE(tree.exists("C/Windows/Temp/t.tmp"));
}

TEST_F(CliAppTest, DrivesListsUsageAndUnreadableDrives)
{
    // D is registered before C, yet C comes first in the output. The three numbers are total, used
    // and free, as the comparison at the end shows.
    fake.disk_usage.emplace("D:\\", Result<DiskUsage>(DiskUsage{100, 60, 40}));
    fake.disk_usage.emplace("C:\\", Result<DiskUsage>(sorvane::testing::permission_denied_error("C:\\")));
    const CliRun r = run({"drives", "--json"});
    EXPECT_EQ(r.status, 1);
    const json j = json::parse(r.out);
    ASSERT_EQ(j["drives"].size(), 2u);
    EXPECT_EQ(j["drives"][0]["root"], "C:\\");
    EXPECT_TRUE(j["drives"][0].contains("error"));
    // Compares the whole object, so an extra field such as an error on a readable drive fails too.
    EXPECT_EQ(j["drives"][1], (json{{"root", "D:\\"}, {"total", 100}, {"free", 40}, {"used", 60}}));
}

namespace {

std::string journal_text(const FixtureTree& tree)
{
    // Binary mode keeps the line ends as they were written. A file that cannot be opened gives an
    // empty string.
    std::ifstream in(tree.native("program/cleaner.log"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The clean's journal lies in the program's folder, whatever the working
// directory, and names every file that went; a refused clean writes none.
TEST_F(CliAppTest, CleanWritesTheJournalInTheProgramFolder)
{
    // The refused run has to come first: after the real clean the journal exists and its absence
    // could no longer be checked.
    EXPECT_EQ(run({"clean", "prefetch"}).status, 2);
    EXPECT_FALSE(tree.exists("program/cleaner.log"));

    const CliRun r = run({"clean", "--yes", "--json", "prefetch"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string journal = journal_text(tree);
    EXPECT_NE(journal.find("开始清理 C:\\  项目: ⚡ 预读取文件\n"), std::string::npos) << journal;
    EXPECT_NE(journal.find("[删除] 文件 1048576 字节 | C:\\Windows\\Prefetch\\A.pf\n"), std::string::npos);
    EXPECT_NE(journal.find("[删除] 文件 262144 字节 | C:\\Windows\\Prefetch\\B.pf\n"), std::string::npos);
    // 1048576 + 262144 = 1310720 bytes, which is 1.25 MB: the closing line has to agree with the
    // two records above.
    EXPECT_NE(journal.find("清理结束  共删除 2 个文件，1.25 MB (1310720 字节)，失败 0 个\n"), std::string::npos);
    EXPECT_EQ(r.err.find("无法写入清理日志"), std::string::npos);
}

TEST_F(CliAppTest, UnwritableJournalIsSaidOnceAndTheCleanGoesOn)
{
    // This folder is never created, so the journal cannot be opened there.
    fake.program_folder = tree.native("no such folder").u8string();
    const CliRun r = run({"clean", "--yes", "prefetch", "temp"});
    EXPECT_EQ(r.status, 0);
    const std::string said = "sorvane-cli: 无法写入清理日志: ";
    const auto first = r.err.find(said);
    ASSERT_NE(first, std::string::npos) << r.err;
    // The search resumes one character after the first hit. Three files in two categories are
    // removed, so a message for each file or category would be found here.
    EXPECT_EQ(r.err.find(said, first + 1), std::string::npos) << "said once";
    EXPECT_FALSE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_FALSE(tree.exists("C/Windows/Temp/t.tmp"));
}

// --exclude keeps a path and everything below it; a path that is not a full
// Windows path is refused before anything is touched.
TEST_F(CliAppTest, ExcludeKeepsAPathAndRefusesAPartialOne)
{
    const CliRun bad = run({"clean", "--yes", "--exclude", "Prefetch\\A.pf", "prefetch"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--exclude"), std::string::npos) << bad.err;
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/B.pf"));

    // The path folds to C:\Windows\Prefetch\A.pf although the tree has no folder x: an exclusion
    // has to match after the dots are resolved, not as typed.
    const CliRun r = run({"clean", "--yes", "--json", "--exclude", "C:\\Windows\\Prefetch\\x\\..\\A.pf", "prefetch"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_FALSE(tree.exists("C/Windows/Prefetch/B.pf"));
    const json out = json::parse(r.out);
    // The excluded file is left out of the count as well as kept on disk.
    EXPECT_EQ(out["categories"][0]["cleaned_count"], 1);
}

// --items adds each category's items to the JSON; without it the output
// stays as it was.
TEST_F(CliAppTest, ScanItemsListWhatEachCategoryCounted)
{
    const CliRun plain = run({"scan", "--json", "prefetch"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_FALSE(json::parse(plain.out)["categories"][0].contains("items"));

    const CliRun r = run({"scan", "--json", "--items", "prefetch", "temp"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json out = json::parse(r.out);
    ASSERT_EQ(out["categories"][1]["key"], "prefetch");  // table order: temp first
    const json& items = out["categories"][1]["items"];
    ASSERT_EQ(items.size(), 2u);
    // A set, because the order of the items within a category is not part of what is tested; the
    // sizes are compared as a sum for the same reason.
    std::set<std::string> paths;
    for (const json& item : items) {
        paths.insert(item["path"].get<std::string>());
        EXPECT_EQ(item["kind"], "file");
        // The files are written during the test, so the form of the time can be checked but not
        // its value.
        EXPECT_TRUE(std::regex_match(item["modified"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    }
    EXPECT_EQ(paths, (std::set<std::string>{"C:\\Windows\\Prefetch\\A.pf", "C:\\Windows\\Prefetch\\B.pf"}));
    EXPECT_EQ(items[0]["size"].get<std::uint64_t>() + items[1]["size"].get<std::uint64_t>(), MiB + MiB / 4);
    // Ties the list to the figure: the category has as many items as it counted.
    EXPECT_EQ(out["categories"][0]["items"].size(), out["categories"][0]["count"].get<std::size_t>());
}
