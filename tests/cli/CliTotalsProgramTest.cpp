// sorvane-cli scan's totals, run for real over the Linux stand-in: what a
// clean of the categories would remove, each file once, never the large
// files that are only listed.
#ifndef _WIN32

#include "FixtureTree.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t MiB = 1048576;

ProgramRun scan(FixtureTree& tree, const std::string& args)
{
    const std::string c = tree.native("c").string();
    return run_program("env -u TMP -u APPDATA -u TMPDIR -u USERPROFILE SORVANE_DRIVES=" + shell_quote("C=" + c) +
                       " HOME=" + shell_quote(c + "/Users/me") + " TEMP=" +
                       shell_quote(c + "/Users/me/AppData/Local/Temp") + " XDG_DATA_HOME=" + shell_quote(c + "/xdg") +
                       " " + shell_quote(SORVANE_CLI_PATH) + " scan " + args);
}

}  // namespace

TEST(CliTotalsProgram, EachFileCountsOnceAndLargeFilesNotAtAll)
{
    FixtureTree tree;
    const std::string local = "c/Users/me/AppData/Local/";
    for (const char* name : {"a.tmp", "b.tmp", "c.tmp"})
        tree.write_file(local + "Temp/" + name, MiB);
    tree.write_file(local + "Microsoft/Windows/INetCache/IE/x.htm", MiB);
    tree.write_file(local + "CrashDumps/app.dmp", MiB);
    for (const char* name : {"A.pf", "B.pf", "C.pf"})
        tree.write_file(std::string("c/Windows/Prefetch/") + name, MiB);
    tree.write_file("c/Users/me/Videos/movie.mkv", 200 * MiB);
    // The same file as a.tmp under a second name, old enough for the downloads rule.
    fs::create_directories(tree.native("c/Users/me/Downloads"));
    fs::create_hard_link(tree.native(local + "Temp/a.tmp"), tree.native("c/Users/me/Downloads/a.tmp"));
    tree.set_mtime_ns("c/Users/me/Downloads/a.tmp", now_ns() - 90LL * 86400 * 1000000000LL);

    const std::string keys = "temp prefetch downloads system_cache large_files software_cache memory_dumps";
    const ProgramRun run = scan(tree, "--json " + keys);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json js = nlohmann::json::parse(run.out);
    std::map<std::string, std::int64_t> counts;
    for (const auto& entry : js["categories"])
        counts[entry["key"]] = entry["count"];
    // Each category keeps its own figure...
    EXPECT_EQ(counts, (std::map<std::string, std::int64_t>{{"temp", 3}, {"prefetch", 3}, {"downloads", 1},
                                                           {"system_cache", 1}, {"large_files", 1},
                                                           {"software_cache", 5}, {"memory_dumps", 1}}));
    // ...the totals count the eight files once: 15 by the categories, and
    // the 200 MiB film not at all.
    EXPECT_EQ(js["total_count"], 8);
    EXPECT_DOUBLE_EQ(js["total_mb"].get<double>(), 8.0);

    const ProgramRun text = scan(tree, keys);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("total: 8 files, 8.00 MB (selected drive C:\\)\n"), std::string::npos) << text.out;
}

#endif
