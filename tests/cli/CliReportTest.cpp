// What sorvane-cli reports: failures, the drives each category acted on,
// names that are no plain text, and output that cannot be written.
#include "CliApp.h"
#include "DiskCleaner.h"
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "OutputText.h"
#include "CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <streambuf>

#ifndef _WIN32
#include <sys/wait.h>
#endif

using namespace sorvane;
using namespace sorvane::testing;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using nlohmann::json;

namespace {

// The reports count a megabyte as this many bytes: a removed file of exactly this size must show
// as cleaned_mb 1.0.
constexpr std::uint64_t MiB = 1048576;
constexpr const char* kPrefetch = "C:\\Windows\\Prefetch";


// A stream buffer that refuses every byte, as standard output does when it
// is a full disk or closed.
class RefusingBuffer : public std::streambuf {
protected:
    // No put area is set, so a single character ends up here; eof makes the stream mark itself
    // bad, which is how a failed write becomes visible to the program.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Longer writes come this way. A count of 0, short of what was asked, fails the stream as
    // well.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Lists a folder once; from the next listing on it is unreadable, as a
// folder whose permissions change between the measuring and the clean.
class ListsOncePlatform : public FakePlatform {
public:
    // Windows path of the folder that turns unreadable, spelled exactly as the engine asks for it,
    // since the comparison is plain string equality.
    std::string folder;

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool details) override
    {
        // The count moves only when the path matches, because && stops early. The first listing
        // compares 0 > 0 and passes through; the second compares 1 > 0 and gets the error.
        if (path == folder && listed_++ > 0)
            return sorvane::testing::permission_denied_error(path);
        return FakePlatform::list_directory(path, details);
    }

private:
    int listed_ = 0;
};

class CliReportTest : public ::testing::Test {
protected:
    FixtureTree tree;
    ListsOncePlatform fake;

    // Gives prefetch two files, of 1 MiB and 0.25 MiB, so a report can tell which of them was
    // removed. The home folder lies on C: while D: has its own Temp, which the tests of acted-on
    // drives depend on.
    void SetUp() override
    {
        tree.make_dir("C");
        tree.make_dir("D");
        fake.map_drive('C', tree.windows_path("C"));
        fake.map_drive('D', tree.windows_path("D"));
        fake.set_home(std::string("C:\\Users\\me"));
        fake.recycle_bin_items = std::vector<RecycleBinItem>{};
        tree.write_file("C/Windows/Prefetch/A.pf", MiB);
        tree.write_file("C/Windows/Prefetch/B.pf", MiB / 4);
        tree.write_file("D/Temp/d.tmp", 1);
    }

    // Runs within one test share the fake and the tree: a later run sees what an earlier one
    // removed. With out_stream set, the returned out is empty and only status and err can be
    // checked.
    CliRun run(std::vector<std::string> args, std::ostream* out_stream = nullptr)
    {
        return run_cli(fake, std::move(args), out_stream);
    }
};


}  // namespace

// --- failures ----------------------------------------------------------------------------

TEST_F(CliReportTest, CleanJsonCountsWhatStayedAndTheExitSaysSo)
{
    fake.removal_failing.insert(std::string(kPrefetch) + "\\B.pf");  // held open by another program
    // One category that partly fails beside one with nothing to fail, so the per-category counts
    // and the total can be told apart.
    const CliRun r = run({"clean", "--json", "--yes", "prefetch", "large_files"});
    EXPECT_EQ(r.status, 1) << r.err;
    const json j = json::parse(r.out);
    const json& prefetch = j["categories"][0];
    EXPECT_EQ(prefetch["key"], "prefetch");
    EXPECT_EQ(prefetch["cleaned_count"], 1);
    // A.pf alone; had B.pf been counted despite staying, this would be 1.25.
    EXPECT_EQ(prefetch["cleaned_mb"], 1.0);
    EXPECT_EQ(prefetch["failed"], 1);
    // A file that stays is counted in "failed"; "error" is kept for a category that fails as a
    // whole. Either one makes the exit status 1.
    EXPECT_FALSE(prefetch.contains("error"));
    EXPECT_EQ(j["categories"][1]["failed"], 0);
    EXPECT_EQ(j["total_failed"], 1);
    EXPECT_FALSE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/B.pf"));

    // The same in text; and once nothing stays, the exit is 0.
    const CliRun text = run({"clean", "--yes", "prefetch"});
    // A.pf went in the first run, so this one finds just the blocked B.pf: nothing removed, one
    // failed.
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("(prefetch): removed 0 files, 0.00 MB, 1 failed"), std::string::npos) << text.out;
    fake.removal_failing.clear();
    const CliRun clean = run({"clean", "--json", "--yes", "prefetch"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(json::parse(clean.out)["categories"][0]["failed"], 0);
    EXPECT_FALSE(tree.exists("C/Windows/Prefetch/B.pf"));
}

TEST_F(CliReportTest, ACleanThatFailsAsAWholeCarriesItsError)
{
    // Measured, then unreadable when the clean lists it again.
    fake.folder = kPrefetch;
    // The measuring uses up the one good listing, so the error strikes in the clean and not before
    // it.
    const CliRun r = run({"clean", "--json", "--yes", "prefetch"});
    EXPECT_EQ(r.status, 1);
    const json entry = json::parse(r.out)["categories"][0];
    EXPECT_EQ(entry["error"], sorvane::testing::permission_denied_error(kPrefetch).text());
    EXPECT_EQ(entry["cleaned_count"], 0);
    // No single file was tried, so the failed count stays 0 and "error" is the sole sign in the
    // entry of what went wrong. A reader of the JSON has to look at both.
    EXPECT_EQ(entry["failed"], 0);
    EXPECT_TRUE(tree.exists("C/Windows/Prefetch/A.pf"));
}

TEST_F(CliReportTest, OutputThatCannotBeWrittenExitsOne)
{
    // Text and JSON, reading and removing. The clean stands last, so the scans before it still
    // have files to measure.
    const std::vector<std::vector<std::string>> commands = {
        {"drives"}, {"scan", "--json", "prefetch"}, {"scan", "prefetch"}, {"clean", "--json", "--yes", "prefetch"}};
    for (const auto& command : commands) {
        // A fresh buffer and stream for each command: a stream that has failed stays failed, and
        // reusing it would carry one command's state into the next.
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        const CliRun r = run(command, &out);
        EXPECT_EQ(r.status, 1) << command[0];
        EXPECT_NE(r.err.find("could not be written"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(tree.exists("C/Windows/Prefetch/A.pf"));  // the clean itself was done
}

#ifndef _WIN32
TEST_F(CliReportTest, TheRealProgramExitsOneWhenStandardOutputFails)
{
    struct Case { const char* redirect; int status; };
    const Case cases[] = {
        {"> /dev/null", 0},  // the control: the same run, written
        {"> /dev/full", 1},
        {">&-", 1},          // standard output closed
    };
    const std::string err_file = tree.native("err.txt").string();
    for (const Case& c : cases) {
        // Written anew for each case, since the previous run's clean removed it.
        tree.write_file("C/Windows/Prefetch/A.pf", 1);
        // env -i leaves the program no variable but the drive map, so nothing from the tester's
        // own environment can steer the clean. The paths sit in single quotes to survive spaces;
        // the redirect stays unquoted because the shell must act on it.
        const std::string command = std::string("env -i SORVANE_DRIVES='C=") + tree.native("C").string() + "' '" +
                                    SORVANE_CLI_PATH + "' clean --json --yes prefetch " + c.redirect + " 2> '" +
                                    err_file + "'";
        const int raw = std::system(command.c_str());
        // The exit status has a meaning only if the program ended by itself; after a death by
        // signal the next check would compare noise.
        ASSERT_TRUE(WIFEXITED(raw)) << command;
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.redirect;
        std::ifstream err(err_file);
        const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        // Compares two truths: the message must be there when the status is 1 and absent in the
        // control. The shell truncates the error file on each run, so no earlier message can leak
        // in.
        EXPECT_EQ(message.find("could not be written") != std::string::npos, c.status == 1) << message;
        EXPECT_FALSE(tree.exists("C/Windows/Prefetch/A.pf")) << c.redirect;
    }
}
#endif

// --- where each category acts ----------------------------------------------------------------

TEST_F(CliReportTest, EachCategorySaysTheDriveItActedOn)
{
    fake.set_env("TEMP", std::string("C:\\Users\\me\\AppData\\Local\\Temp"));
    tree.make_dir("C/Users/me/AppData/Local/Temp");
    const std::map<std::string, json> scan_drives = {
        {"temp", json{"C:\\", "D:\\"}},  // D:\Temp and the user's TEMP on C:
        {"prefetch", json{"C:\\"}},      // the system's folders, whatever drive was picked
        {"windows_logs", json{"C:\\"}},
        {"old_updates", json{"C:\\"}},
        {"memory_dumps", json{"C:\\"}},
        {"downloads", json{"C:\\"}},     // the profile's drive
        {"empty_folders", json{"C:\\"}},
        {"recycle_bin", json{"C:\\", "D:\\"}},
        {"large_files", json{"D:\\"}},
        {"duplicate_files", json{"D:\\"}},  // the whole of a drive that is not the system's
    };
    const CliRun scan = run({"scan", "--json", "--drive", "D:", "temp", "prefetch", "windows_logs", "old_updates",
                             "memory_dumps", "downloads", "recycle_bin", "large_files", "duplicate_files",
                             "empty_folders"});
    ASSERT_EQ(scan.status, 0) << scan.err;
    const json js = json::parse(scan.out);
    EXPECT_EQ(js["drive"], "D:\\");
    ASSERT_EQ(js["categories"].size(), scan_drives.size());
    for (const json& entry : js["categories"])
        EXPECT_EQ(entry["drives"], scan_drives.at(entry["key"])) << entry["key"];

    // The clean of temp on D: takes the user's folder on C: only; the
    // prefetch clean acts on C: and says so, in JSON and in text.
    const CliRun clean = run({"clean", "--json", "--yes", "--drive", "D:", "prefetch", "temp", "large_files"});
    ASSERT_EQ(clean.status, 0) << clean.err;
    const json jc = json::parse(clean.out);
    EXPECT_EQ(jc["drive"], "D:\\");
    EXPECT_EQ(jc["categories"][0]["drives"], json{"C:\\"});
    EXPECT_EQ(jc["categories"][1]["drives"], json{"C:\\"});
    EXPECT_EQ(jc["categories"][2]["drives"], json::array());
    EXPECT_FALSE(tree.exists("C/Windows/Prefetch/A.pf"));
    EXPECT_TRUE(tree.exists("D/Temp/d.tmp"));

    // On the system drive the duplicates are sought in the home alone; the
    // empty folders always are, and nowhere when the home may not be walked.
    const CliRun on_c = run({"scan", "--json", "duplicate_files", "empty_folders"});
    ASSERT_EQ(on_c.status, 0) << on_c.err;
    EXPECT_EQ(json::parse(on_c.out)["categories"][0]["drives"], json{"C:\\"});
    EXPECT_EQ(json::parse(on_c.out)["categories"][1]["drives"], json{"C:\\"});
    fake.set_home(std::string("D:\\"));
    const CliRun home_is_a_drive = run({"scan", "--json", "--drive", "D:", "empty_folders"});
    EXPECT_EQ(json::parse(home_is_a_drive.out)["categories"][0]["drives"], json::array());
    fake.set_home(std::string("C:\\Users\\me"));

    tree.write_file("C/Windows/Prefetch/A.pf", 1);
    const CliRun text = run({"scan", "--drive", "D:", "prefetch", "recycle_bin"});
    EXPECT_NE(text.out.find("(prefetch): 1 files, 0.00 MB  [on C:\\]\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("(recycle_bin): 0 files, 0.00 MB  [on C:\\ D:\\]\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("total: 1 files, 0.00 MB (selected drive D:\\)\n"), std::string::npos) << text.out;
    const CliRun cleaned = run({"clean", "--yes", "--drive", "D:", "prefetch"});
    EXPECT_NE(cleaned.out.find("(prefetch): removed 1 files, 0.00 MB, 0 failed  [on C:\\]\n"), std::string::npos)
        << cleaned.out;
}

// --- names -------------------------------------------------------------------------------------

#ifndef _WIN32
TEST_F(CliReportTest, NamesCannotForgeRowsAndBadUtf8StaysRecoverable)
{
    // Large files: a name with a line that looks like a second entry, and a
    // name whose bytes are no UTF-8.
    const std::string forged = "evil.bin\n    999.00 GB  2024-01-01 00:00:00  fake.bin";
    const std::string bad = std::string("bad\xff\xfe.bin");
    tree.write_file("C/Users/" + forged, 200 * MiB);
    tree.write_file("C/Users/" + bad, 300 * MiB);

    const CliRun text = run({"scan", "large_files"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.find("\n    999.00 GB"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("C:\\Users\\evil.bin\\x0A    999.00 GB  2024-01-01 00:00:00  fake.bin\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("C:\\Users\\bad\\xFF\\xFE.bin\n"), std::string::npos) << text.out;
    std::size_t rows = 0;
    for (std::size_t at = text.out.find("\n    "); at != std::string::npos; at = text.out.find("\n    ", at + 1))
        ++rows;
    EXPECT_EQ(rows, 2u);

    const CliRun js = run({"scan", "--json", "large_files"});
    ASSERT_EQ(js.status, 0) << js.err;
    const json files = json::parse(js.out)["categories"][0]["files"];
    ASSERT_EQ(files.size(), 2u);
    const json& b = files[0];  // the larger one first
    EXPECT_EQ(b["name"], "bad\xEF\xBF\xBD\xEF\xBF\xBD.bin");
    EXPECT_EQ(base64_decode(b["name_base64"]), bad);
    EXPECT_EQ(base64_decode(b["path_base64"]), "C:\\Users\\" + bad);
    const json& e = files[1];
    EXPECT_EQ(e["path"], "C:\\Users\\" + forged);  // valid text: exact, with no second form
    EXPECT_FALSE(e.contains("path_base64"));
    EXPECT_FALSE(e.contains("name_base64"));
}
#endif

TEST(OutputTextTest, Base64)
{
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\0", 3), "//4A"},
    };
    for (const auto& v : vectors)
        EXPECT_EQ(OutputText::base64(v.first), v.second) << v.second;
}

// The streamed items are written by hand: each string exactly as the
// library would dump it, every control and every other byte of valid UTF-8.
TEST(OutputTextTest, JsonStringsAreWrittenAsTheLibraryDumpsThem)
{
    std::vector<std::string> texts = {"", "plain", "quote\" and back\\slash", "报告 \xF0\x9F\x93\x81 2026",
                                      "\xE2\x80\xA8 line separator", "del \x7F", std::string("nul \0 inside", 12)};
    for (int c = 0; c < 0x20; ++c)
        texts.push_back(std::string("<") + static_cast<char>(c) + ">");
    for (const std::string& text : texts) {
        std::string written;
        OutputText::append_json_string(written, text);
        EXPECT_EQ(written, json(text).dump()) << json(text).dump();
    }
}
