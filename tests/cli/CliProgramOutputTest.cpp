// sorvane-cli run for real over the Linux stand-in: what `duplicates` and
// `scan --items` write for names that are no plain text, and `duplicates
// --move-to-bin` moving into the freedesktop.org trash with its journal.
#ifndef _WIN32

#include "CliRun.h"
#include "FixtureTree.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace sorvane::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Seconds in a day (24 * 60 * 60), the unit in which the tests give a file's age: `100 * kDay` is
// a file 100 days old.
constexpr std::int64_t kDay = 86400;

// A copy of sorvane-cli in the tree's "program" folder, so that the journal
// it writes beside itself lies in the tree; drive C is the tree's "c"
// folder, the home C:\home\me, TEMP C:\Temp and the bin C:\xdg\Trash.
class CliProgramOutputTest : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so no test sees the files, the trash
    // or the journal of another.
    FixtureTree tree;

    void SetUp() override
    {
        tree.make_dir("program");
        tree.make_dir("c/home/me");
        tree.make_dir("c/Temp");
        // This form of `copy_file` throws when the target already exists, so it relies on
        // `program` being newly made.
        fs::copy_file(SORVANE_CLI_PATH, tree.native("program/sorvane-cli"));
        fs::permissions(tree.native("program/sorvane-cli"), fs::perms::owner_all);
    }

    // Runs the copied program with a fixed environment: the `-u` options drop variables of the
    // machine running the tests that could lead outside the tree, then the assignments point the
    // rest into it. `args` is appended unquoted, so a caller must single-quote each Windows path
    // in it, or the shell would eat the backslashes.
    ProgramRun cli(const std::string& args)
    {
        const std::string c = tree.native("c").string();
        return run_program("env -u TMP -u APPDATA -u TMPDIR -u USERPROFILE -u XDG_CONFIG_HOME -u XDG_STATE_HOME"
                           " SORVANE_DRIVES=" + shell_quote("C=" + c) + " HOME=" + shell_quote(c + "/home/me") +
                           " TEMP=" + shell_quote(c + "/Temp") + " XDG_DATA_HOME=" + shell_quote(c + "/xdg") + " " +
                           shell_quote(tree.native("program/sorvane-cli").string()) + " " + args);
    }

    // `relative` starts at the root of the tree, so a file on drive C needs the leading `c/`.
    // Tests that do not care about age leave the default of one day.
    void put(const std::string& relative, const std::string& content, std::int64_t age_seconds = kDay)
    {
        put_file(tree, relative, content, age_seconds);
    }

    std::string journal() const { return read_text(tree.native("program/cleaner.log")); }
};

// The search moves on by one character after a match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

// A name cannot forge a row of the text output, and a name that is no
// UTF-8 keeps its exact bytes in the JSON.
TEST_F(CliProgramOutputTest, DuplicateNamesAreEscapedAsTheScanEscapesThem)
{
    // The line break and four spaces imitate the start of a row. Written raw, this name would show
    // as two rows.
    const std::string forged = "new\n    fake.bin";
    // The bytes FF and FE never occur in valid UTF-8.
    const std::string bad = "bad\xff\xfe.bin";
    put("c/home/me/odd/" + forged, "same bytes");
    put("c/home/me/odd/" + bad, "same bytes");
    put("c/home/me/odd/plain.bin", "same bytes");

    const ProgramRun text = cli("duplicates 'C:\\home\\me\\odd'");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("    C:\\home\\me\\odd\\new\\x0A    fake.bin\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    C:\\home\\me\\odd\\bad\\xFF\\xFE.bin\n"), std::string::npos) << text.out;
    // A raw line break in the forged name would add a fourth match here.
    EXPECT_EQ(count_of(text.out, "\n    "), 3u) << "one row per copy";

    const ProgramRun js = cli("duplicates --json 'C:\\home\\me\\odd'");
    ASSERT_EQ(js.status, 0) << js.err;
    const json parsed = json::parse(js.out);
    // Keyed by the exact bytes of each path, so the test does not depend on the order of the files
    // in the group.
    std::map<std::string, json> by_bytes;
    for (const json& f : parsed.at("groups").at(0).at("files"))
        by_bytes[f.contains("path_base64") ? base64_decode(f.at("path_base64")) : f.at("path").get<std::string>()] = f;
    ASSERT_EQ(by_bytes.size(), 3u) << js.out;
    const json& b = by_bytes.at("C:\\home\\me\\odd\\" + bad);
    // Each bad byte becomes its own U+FFFD (EF BF BD), so `path` alone cannot tell which bytes
    // were there; only the base64 form can.
    EXPECT_EQ(b.at("path"), "C:\\home\\me\\odd\\bad\xEF\xBF\xBD\xEF\xBF\xBD.bin");
    // A line break is valid UTF-8 and JSON escapes it without loss, so no second form is written.
    EXPECT_FALSE(by_bytes.at("C:\\home\\me\\odd\\" + forged).contains("path_base64"));
    EXPECT_FALSE(by_bytes.at("C:\\home\\me\\odd\\plain.bin").contains("path_base64"));
}

TEST_F(CliProgramOutputTest, MoveToBinPutsTheCopiesIntoTheTrashAndWritesTheJournal)
{
    // The oldest of the three copies is the one outside the `--keep` folder, and it is still the
    // one moved: the folder decides, not the age. The copy in `2020` shows that subfolders of the
    // kept folder count as well.
    put("c/home/me/Photos/trip.jpg", std::string(3000, 'p'), 100 * kDay);
    put("c/home/me/Backup/trip.jpg", std::string(3000, 'p'), 2 * kDay);
    put("c/home/me/Backup/2020/trip.jpg", std::string(3000, 'p'), 50 * kDay);
    // Neither of these two lies in the `--keep` folder, so their group has nothing to keep and is
    // left whole.
    put("c/home/me/Photos/note.txt", "only here twice", 3 * kDay);
    put("c/home/me/Photos/note (1).txt", "only here twice", 4 * kDay);

    const ProgramRun r = cli("duplicates --move-to-bin --yes --keep 'C:\\home\\me\\Backup' 'C:\\home\\me'");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("    moved    C:\\home\\me\\Photos\\trip.jpg\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    kept     C:\\home\\me\\Backup\\trip.jpg\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    kept     C:\\home\\me\\Backup\\2020\\trip.jpg\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("    (no copy lies in C:\\home\\me\\Backup: every copy stays)\n"), std::string::npos) << r.out;
    // 3000 bytes round to 0.00 MB; the journal gives the exact number as well.
    EXPECT_NE(r.out.find("; moved 1 copies (0.00 MB) to the recycle bin, 0 skipped, 0 failed\n"), std::string::npos)
        << r.out;

    EXPECT_FALSE(tree.exists("c/home/me/Photos/trip.jpg"));
    // The trash layout keeps the file under `files` and its record under `info`, with the same
    // name plus `.trashinfo`.
    EXPECT_TRUE(tree.exists("c/xdg/Trash/files/trip.jpg"));
    EXPECT_TRUE(tree.exists("c/xdg/Trash/info/trip.jpg.trashinfo"));
    for (const char* stays : {"c/home/me/Backup/trip.jpg", "c/home/me/Backup/2020/trip.jpg", "c/home/me/Photos/note.txt",
                              "c/home/me/Photos/note (1).txt"})
        EXPECT_TRUE(tree.exists(stays)) << stays;

    const std::string text = journal();
    EXPECT_NE(text.find("开始清理 C:\\  项目: "), std::string::npos) << text;
    EXPECT_NE(text.find("[移至回收站] 文件 3000 字节 | C:\\home\\me\\Photos\\trip.jpg\n"), std::string::npos) << text;
    EXPECT_EQ(count_of(text, "[移至回收站] "), 1u) << text;
    // The closing line counts the moved copy among the deleted files.
    EXPECT_NE(text.find("清理结束  共删除 1 个文件，0.00 MB (3000 字节)，失败 0 个\n"), std::string::npos) << text;
}

// The items reach the output as they are found, in either form; JSON
// carries every name exactly (base64 where it is no UTF-8), the text form
// escapes them and gives a category's items before its line.
TEST_F(CliProgramOutputTest, ScanItemsCarryEveryNameExactlyInBothForms)
{
    // One name for each kind of trouble: multi-byte text, tab, line break, quote, control
    // characters, an invalid byte and the line separator U+2028.
    const std::vector<std::string> names = {
        "plain.tmp", "报告 2026.tmp", "tab\there.tmp", "new\nline.tmp", "quote\"d.tmp", "ctl\x01\x7f.tmp",
        "bad\xff.tmp", "u2028\xe2\x80\xa8.tmp",
    };
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Sizes run from 10 to 17 bytes, 108 in all.
        tree.write_file("c/Temp/sub/" + names[i], 10 + i);
        bytes += 10 + i;
    }
    // Must not appear: the count below equals the number of files, and each item is of kind
    // `file`.
    tree.make_dir("c/Temp/empty folder");

    const ProgramRun js = cli("scan --json --items temp");
    ASSERT_EQ(js.status, 0) << js.err;
    const json out = json::parse(js.out);
    const json& category = out.at("categories").at(0);
    EXPECT_EQ(category.at("key"), "temp");
    EXPECT_EQ(category.at("count"), static_cast<int>(names.size()));
    std::set<std::string> listed;
    std::uint64_t listed_bytes = 0;
    for (const json& item : category.at("items")) {
        EXPECT_EQ(item.at("kind"), "file");
        EXPECT_TRUE(item.at("modified").is_string());
        listed.insert(item.contains("path_base64") ? base64_decode(item.at("path_base64"))
                                                   : item.at("path").get<std::string>());
        // The set would hide an item listed twice, but its size would then be added twice and the
        // sum would pass 108.
        listed_bytes += item.at("size").get<std::uint64_t>();
    }
    std::set<std::string> expected;
    for (const std::string& n : names)
        expected.insert("C:\\Temp\\sub\\" + n);
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed_bytes, bytes);
    EXPECT_EQ(out.at("total_count"), static_cast<int>(names.size()));

    const ProgramRun text = cli("scan --items temp");
    ASSERT_EQ(text.status, 0) << text.err;
    const std::size_t line = text.out.find("(temp): " + std::to_string(names.size()) + " files");
    // Must stop the test here: `npos` is the largest value, so the order check below would pass
    // for any item found.
    ASSERT_NE(line, std::string::npos) << text.out;
    for (const char* shown : {"C:\\Temp\\sub\\new\\x0Aline.tmp\n", "C:\\Temp\\sub\\bad\\xFF.tmp\n",
                              "C:\\Temp\\sub\\ctl\\x01\\x7F.tmp\n", "C:\\Temp\\sub\\u2028\\u2028.tmp\n",
                              "C:\\Temp\\sub\\报告 2026.tmp\n"}) {
        const std::size_t at = text.out.find(shown);
        EXPECT_NE(at, std::string::npos) << shown << text.out;
        EXPECT_LT(at, line) << "items come before their category's line";
    }
    // The first item opens the output with no line break before it, so 8 items give 7 matches.
    EXPECT_EQ(count_of(text.out, "\n    file  "), names.size() - 1) << "one row per item";
}

#endif
