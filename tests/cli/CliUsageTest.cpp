/*
 * Runs the `usage` command, and the large-file part of `scan`, inside the test process and checks
 * the JSON, the text, the exit status and the error stream. The fixture maps drive C: to the
 * folder "C" of a file tree, so a test writes "C\\t\\a.bin" and then asks the program about
 * "C:\\t". JSON tests go through usage_json, which runs the command and parses its output, and
 * then look up entries with child and names. What the fake platform reports (folders it will not
 * list, drive tables, refusals) is set between runs and holds for the runs after it, so the order
 * of those lines matters.
 */
#include "CliRun.h"
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "VolumeListing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace sorvane;
using namespace sorvane::testing;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new object for each test, so neither files nor settings of the fake carry
// over from one test to the next.
class CliUsageTest : public ::testing::Test {
protected:
    FixtureTree tree;
    FakePlatform fake;

    void SetUp() override
    {
        tree.make_dir("C");
        fake.map_drive('C', tree.windows_path("C"));
    }
    // Takes a path below the drive's root: "top\\a" is "C\\top\\a" in the tree. The tree's own
    // writers need that "C\\" spelled out.
    fs::path native(const std::string& relative) const { return tree.native("C\\" + relative); }
    // Asks the file system instead of working from the length, since the space taken depends on
    // block size and on holes in the file.
    std::uint64_t on_disk(const std::string& relative) const { return allocated_on_disk(native(relative)); }
    CliRun run(std::vector<std::string> args) { return run_cli(fake, std::move(args)); }
    // A failed run is recorded here and gives a null value, so the parser never sees output that
    // is not JSON. A later at() on that null throws, which GoogleTest also reports as a failure.
    json usage_json(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"usage", "--json"});
        const CliRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? json::parse(r.out) : json();
    }
};

// The pointer leads into `entry`, so the caller must keep that JSON in a variable while using it.
// It is null when no child has the name, and an entry without "children" throws. The folded
// remainder has a null name and never matches.
const json* child(const json& entry, const std::string& name)
{
    for (const json& c : entry.at("children")) {
        if (c.at("name").is_string() && c.at("name") == name)
            return &c;
    }
    return nullptr;
}

// Keeps the output's order and writes the folded remainder as "(rest N)", so one comparison checks
// which children are shown, their order and how many were folded.
std::vector<std::string> names(const json& entry)
{
    std::vector<std::string> out;
    for (const json& c : entry.at("children"))
        out.push_back(c.at("name").is_null() ? "(rest " + std::to_string(c.at("rest").get<int>()) + ")"
                                             : c.at("name").get<std::string>());
    return out;
}

}  // namespace

// The fixture's awkward entries, as the JSON shows them: what each takes
// on disk as the file system says of it, each file once.
TEST_F(CliUsageTest, JsonOfTheFixture)
{
    tree.write_dense("C\\top\\dense.bin", 20000);
    tree.write_file("C\\top\\sparse.bin", 64ull << 20);
    tree.write_dense("C\\top\\links\\first.bin", 9000);
    // Both names lead to one 9000-byte file, which the sums below count once.
    fs::create_hard_link(native("top\\links\\first.bin"), native("top\\links\\second.bin"));
    tree.make_dir("C\\top\\empty");
    // Builds top\deep\0\1\...\29, thirty folders inside one another, with a single 10-byte file at
    // the bottom.
    std::string deep = "top\\deep";
    for (int i = 0; i < 30; ++i)
        deep += "\\" + std::to_string(i);
    tree.write_dense("C\\" + deep + "\\bottom.txt", 10);
    const std::string long_name = std::string(255, 'L');
    tree.write_dense("C\\top\\" + long_name, 3);
    // Not every system can make the link, so its checks run only if this succeeded. Following it
    // would count the 10 bytes and the 30 folders of "deep" a second time.
    const bool have_link = tree.make_dir_link("C\\top\\to-deep", native("top\\deep"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(native("top\\fifo").c_str(), 0600), 0);
    // The byte 0xFF never occurs in UTF-8, so JSON cannot carry this name as it is.
    tree.write_dense("C\\top\\bad\xff.txt", 4);
#endif

    const json top = usage_json({"--depth", "2", "C:\\top"});
    EXPECT_EQ(top.at("path"), "C:\\top");
    EXPECT_EQ(top.at("name"), "top");
    EXPECT_EQ(top.at("kind"), "folder");
    EXPECT_EQ(top.at("method"), "walk");
    EXPECT_FALSE(top.at("partial"));
    // 20000 + 67108864 + 9000 + 10 + 3 = 67137877 bytes in five files. The second hard link and
    // the folder link add nothing; outside Windows the badly encoded name adds 4 bytes and one
    // file, and the fifo adds neither.
    std::uint64_t size = 20000 + (64ull << 20) + 9000 + 10 + 3;
    std::uint64_t files = 5;
#ifndef _WIN32
    size += 4;
    files += 1;
#endif
    EXPECT_EQ(top.at("size"), size);
    EXPECT_EQ(top.at("files"), files);
    EXPECT_EQ(top.at("folders"), 3u + 30u);  // links, empty, deep and the 30 below it

    const json* dense = child(top, "dense.bin");
    ASSERT_NE(dense, nullptr);
    EXPECT_EQ(dense->at("kind"), "file");
    EXPECT_EQ(dense->at("size"), 20000u);
    EXPECT_EQ(dense->at("allocated"), on_disk("top\\dense.bin"));
    EXPECT_FALSE(dense->contains("path"));
    EXPECT_FALSE(dense->contains("children"));
    const json* sparse = child(top, "sparse.bin");
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(sparse->at("size"), 64ull << 20);
    EXPECT_EQ(sparse->at("allocated"), on_disk("top\\sparse.bin"));
    // One of the two names holds the file, the other is a link with nothing in it.
    const json* links = child(top, "links");
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->at("size"), 9000u);
    EXPECT_EQ(links->at("files"), 1u);
    ASSERT_EQ(links->at("children").size(), 2u);
    // Which name holds the file is left open, but the order is not: the largest comes first, so
    // the link with 0 allocated is second.
    EXPECT_EQ(links->at("children")[0].at("kind"), "file");
    EXPECT_EQ(links->at("children")[1].at("kind"), "link");
    EXPECT_EQ(links->at("children")[1].at("allocated"), 0u);
    const json* empty = child(top, "empty");
    ASSERT_NE(empty, nullptr);
    // An empty folder has an empty array, while a file, a link and a folder cut off by --depth
    // have no "children" key at all.
    EXPECT_EQ(empty->at("children"), json::array());
    EXPECT_EQ(empty->at("files"), 0u);
    const json* deep_entry = child(top, "deep");
    ASSERT_NE(deep_entry, nullptr);
    EXPECT_EQ(deep_entry->at("folders"), 30u);
    EXPECT_EQ(deep_entry->at("size"), 10u);
    ASSERT_EQ(deep_entry->at("children").size(), 1u);
    EXPECT_FALSE(deep_entry->at("children")[0].contains("children"));  // --depth 2 ends there
    EXPECT_NE(child(top, long_name), nullptr);
    if (have_link) {
        const json* link = child(top, "to-deep");
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->at("kind"), "link");
        EXPECT_EQ(link->at("allocated"), 0u);
        EXPECT_FALSE(link->contains("children"));
    }
#ifndef _WIN32
    ASSERT_NE(child(top, "fifo"), nullptr);
    EXPECT_EQ(child(top, "fifo")->at("kind"), "other");
    // The name as JSON can carry it, and its exact bytes beside it.
    const json* bad = child(top, "bad\xEF\xBF\xBD.txt");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->at("name_base64"), "YmFk/y50eHQ=");
#endif
    // Largest on disk first, all the way down.
    std::uint64_t previous = UINT64_MAX;
    for (const json& c : top.at("children")) {
        EXPECT_LE(c.at("allocated").get<std::uint64_t>(), previous) << c.at("name");
        previous = c.at("allocated");
    }
}

TEST_F(CliUsageTest, TheLargestChildrenAndTheRestFolded)
{
    // Five files of 1 to 5 blocks' worth, and a folder holding one of 6.
    for (int i = 1; i <= 5; ++i)
        tree.write_dense("C\\t\\f" + std::to_string(i), static_cast<std::uint64_t>(i) * 4096);
    tree.write_dense("C\\t\\sub\\big", 6 * 4096);
    // rest_files and rest_folders are compared only when the output ends in a folded entry.
    struct Case {
        const char* top;
        std::vector<std::string> names;
        int rest_files;
        int rest_folders;
    };
    // With "6" everything just fits, so no remainder of zero appears. With "0" all six children
    // fold: `rest` counts direct children, whereas `files` counts the files below them too, here
    // f1 to f5 and sub\big, and the one folder is sub.
    const Case cases[] = {
        {"20", {"sub", "f5", "f4", "f3", "f2", "f1"}, 0, 0},
        {"6", {"sub", "f5", "f4", "f3", "f2", "f1"}, 0, 0},
        {"2", {"sub", "f5", "(rest 4)"}, 4, 0},
        {"1", {"sub", "(rest 5)"}, 5, 0},
        {"0", {"(rest 6)"}, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--top ") + c.top);
        const json top = usage_json({"--top", c.top, "C:\\t"});
        EXPECT_EQ(names(top), c.names);
        const json& last = top.at("children").back();
        // A null name marks the folded entry; the cases "20" and "6" have none and stop here.
        if (!last.at("name").is_null())
            continue;
        // The folded ones add up to what they are.
        std::uint64_t size = 0, allocated = 0;
        const std::vector<std::string> all = {"sub", "f5", "f4", "f3", "f2", "f1"};
        // The folded children are the tail of the sorted list. With "--top 2" rest is 4, so n runs
        // from 2 to 5 over f4, f3, f2 and f1, which makes (4 + 3 + 2 + 1) * 4096 = 40960 bytes.
        for (std::size_t n = all.size() - last.at("rest").get<std::size_t>(); n < all.size(); ++n) {
            size += all[n] == "sub" ? 6 * 4096 : std::stoul(all[n].substr(1)) * 4096;
            // A folder's allocation includes what the folder itself takes on disk besides its
            // contents, while its size is that of the files alone.
            allocated += on_disk("t\\" + (all[n] == "sub" ? std::string("sub\\big") : all[n])) +
                         (all[n] == "sub" ? on_disk("t\\sub") : 0);
        }
        EXPECT_EQ(last.at("size"), size);
        EXPECT_EQ(last.at("allocated"), allocated);
        EXPECT_EQ(last.at("files"), c.rest_files);
        EXPECT_EQ(last.at("folders"), c.rest_folders);
        EXPECT_FALSE(last.at("partial"));
    }
    // Depth 0: the entry alone.
    EXPECT_FALSE(usage_json({"--depth", "0", "C:\\t"}).contains("children"));

    // The text counts in words that fit the number.
    const CliRun text = run({"usage", "--top", "1", "C:\\t"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  6 files, 1 folder\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\n  sub  "), std::string::npos) << text.out;
    // This is sub's line: a folder's counts leave the folder itself out, so it has no folders.
    EXPECT_NE(text.out.find("  1 file, 0 folders\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\n  (5 more)  "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  5 files, 0 folders\n"), std::string::npos) << text.out;
}

TEST_F(CliUsageTest, WhatCouldNotBeReadIsALowerBoundInTextAndJson)
{
    tree.write_dense("C\\t\\readable\\a.bin", 4096);
    tree.write_dense("C\\t\\inner\\locked\\b.bin", 40960);
#ifdef _WIN32
    // Windows takes no control character in a name; a direction control it does.
    const std::string odd = "turn\xE2\x80\xAE" "d", shown = "turn\\u202Ed";
#else
    const std::string odd = "line\nbreak", shown = "line\\x0Abreak";
#endif
    tree.write_dense("C\\t\\inner\\" + odd, 1);
    // The path is spelled as the program sees it, with the drive, and not as the tree's writers
    // take it.
    fake.unlistable.insert("C:\\t\\inner\\locked");

    const json top = usage_json({"--depth", "3", "C:\\t"});
    EXPECT_TRUE(top.at("partial"));
    // 4096 bytes from a.bin and 1 from the oddly named file; the 40960 bytes behind the locked
    // folder are unknown and left out.
    EXPECT_EQ(top.at("size"), 4097u);
    const json* inner = child(top, "inner");
    ASSERT_NE(inner, nullptr);
    // The mark climbs from the locked folder through each parent to the top, while the sibling
    // that was read in full stays exact.
    EXPECT_TRUE(inner->at("partial"));
    EXPECT_FALSE(child(top, "readable")->at("partial"));
    const json* locked = child(*inner, "locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->at("kind"), "unreadable_folder");
    EXPECT_TRUE(locked->at("partial"));

    const CliRun text = run({"usage", "--depth", "2", "C:\\t"});
    ASSERT_EQ(text.status, 0) << text.err;
    // The sign before a size says that the true figure may be higher. Names are indented by two
    // spaces a level, so "locked" stands at four.
    EXPECT_NE(text.out.find("C:\\t  ≥"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\n  inner  ≥"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\n    locked  ≥"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  folder that could not be read\n"), std::string::npos) << text.out;
    // A name stays on its line.
    EXPECT_NE(text.out.find("\n    " + shown + "  "), std::string::npos) << text.out;
    // rfind with position 0 can only match at the start, so this tests what the text begins with.
    EXPECT_EQ(text.out.rfind("listed by the walk", 0), 0u) << text.out;
}

TEST_F(CliUsageTest, ABadPathReadsNothing)
{
    tree.write_dense("C\\t\\a.bin", 10);
    const bool have_link = tree.make_dir_link("C\\link", native("t"));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Status 2 goes with arguments that cannot be used and 1 with a well-formed request that could
    // not be met. "C:t" has a drive but no root, which Windows takes as relative to that drive's
    // current folder. Q: is not mapped and gets the same answer as a missing path.
    std::vector<Case> cases = {
        {{"usage", "t"}, 2, "is not a full Windows path"},
        {{"usage", "C:t"}, 2, "is not a full Windows path"},
        {{"usage", "C:\\nothing"}, 2, "names nothing"},
        {{"usage", "Q:\\"}, 2, "names nothing"},
        {{"usage", "--method", "fast", "C:\\t"}, 2, "--method is auto, walk or mft"},
        {{"usage", "--top", "-1", "C:\\t"}, 2, "--top"},
        {{"usage", "--depth", "x", "C:\\t"}, 2, "--depth"},
        {{"usage"}, 2, "path is required"},
        // A folder of a volume has no table of its own.
        {{"usage", "--method", "mft", "C:\\t"}, 1, "table"},
    };
    if (have_link)
        cases.push_back({{"usage", "C:\\link"}, 2, "is a link, which is never followed"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The word stands for any result at all, so its absence shows that nothing was measured.
        EXPECT_EQ(r.out.find("allocated"), std::string::npos);
    }
}

TEST_F(CliUsageTest, TheDrivesTableWhereThereIsOne)
{
    tree.write_dense("C\\Users\\a.bin", 10);
    VolumeListing table(5, 1, true);
    // add is given no name, so each name is appended to the table's text just before its entry.
    // Entry 17 gives 16 as its parent, which puts a.bin inside Users.
    table.names() += "Users";
    table.add(16, 1, 5, EntryType::Directory, 0, 0, 0, 0x10);
    table.names() += "a.bin";
    table.add(17, 1, 16, EntryType::File, 10, 4096, 0, 0x20);
    fake.whole_drive_tables.insert_or_assign("C:\\", table);

    const json top = usage_json({"--method", "mft", "C:\\"});
    EXPECT_EQ(top.at("method"), "mft");
    EXPECT_FALSE(top.contains("walk_reason"));
    EXPECT_EQ(top.at("name"), "C:\\");
    EXPECT_EQ(top.at("allocated"), 4096u);
    // Without --method, a folder is answered from the table of its whole drive.
    EXPECT_EQ(json(usage_json({"C:\\Users"})).at("method"), "mft");
    const json walked = usage_json({"--method", "walk", "C:\\Users"});
    EXPECT_EQ(walked.at("method"), "walk");
    EXPECT_FALSE(walked.contains("walk_reason"));  // asked for, not fallen back on
    EXPECT_EQ(walked.at("size"), 10u);

    // The table is still in place, but the refusal wins: the run falls back on the walk and,
    // unlike a walk that was asked for, gives the reason.
    fake.whole_drive_refused = "the process is not elevated";
    const json refused = usage_json({"C:\\Users"});
    EXPECT_EQ(refused.at("method"), "walk");
    EXPECT_EQ(refused.at("walk_reason"), "the process is not elevated");
    const CliRun text = run({"usage", "C:\\Users"});
    EXPECT_EQ(text.out.rfind("listed by the walk (no table: the process is not elevated)", 0), 0u) << text.out;
}

// The large-file scan says beside its output, once a drive, whether the
// drive's table or the walk found the files; the output itself is as ever.
TEST_F(CliUsageTest, TheLargeFileScanSaysHowEachDriveWasListed)
{
    tree.write_file("C\\Users\\big.bin", 200u << 20);
    fake.whole_drive_refused = "the process is not elevated";
    const CliRun walked = run({"scan", "--json", "large_files"});
    ASSERT_EQ(walked.status, 0) << walked.err;
    // Found and listed; the totals count what a clean would remove, which a
    // large file never is.
    EXPECT_EQ(json::parse(walked.out).at("categories").at(0).at("count"), 1);
    EXPECT_EQ(json::parse(walked.out).at("total_count"), 0);
    EXPECT_NE(walked.err.find("sorvane-cli: large files on C:\\: walked (no table: the process is not elevated)\n"),
              std::string::npos)
        << walked.err;

    // The refusal has to be cleared first, since while it is set the drive is walked even where a
    // table exists.
    fake.whole_drive_refused.reset();
    fake.whole_drive_from_disk = true;
    const CliRun table = run({"scan", "large_files"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("C:\\Users\\big.bin"), std::string::npos) << table.out;
    // Comparing the whole stream shows that the drive is reported once and nothing else is written
    // there.
    EXPECT_EQ(table.err, "sorvane-cli: large files on C:\\: listed from the drive's master file table\n");
}
