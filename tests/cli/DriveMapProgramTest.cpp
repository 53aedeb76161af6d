// sorvane-cli run for real with drive maps from the environment.
#ifndef _WIN32

#include "FixtureTree.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

// sorvane-cli with this drive map and TEMP, and no other temporary folder;
// with `home`, that home folder.
ProgramRun cli(const std::string& drives, const std::string& temp, const std::string& args,
               const std::string& home = {})
{
    return run_program("env -u TMP -u APPDATA -u TMPDIR -u USERPROFILE SORVANE_DRIVES=" + shell_quote(drives) +
                       " TEMP=" + shell_quote(temp) + (home.empty() ? std::string() : " HOME=" + shell_quote(home)) +
                       " " + shell_quote(SORVANE_CLI_PATH) + " " + args);
}

}  // namespace

TEST(DriveMapProgram, AMapThatNamesNoUsableDriveStopsTheProgramBeforeAnything)
{
    FixtureTree tree;
    tree.write_file("Temp/a.tmp", 10);
    const std::string temp = tree.native("Temp").string();
    for (const char* map : {"C=relative", "nonsense", "XY=/a; E=also-relative"}) {
        for (const char* args : {"clean --yes temp", "clean --yes --json temp", "scan --json temp", "drives"}) {
            SCOPED_TRACE(std::string(map) + " / " + args);
            const ProgramRun r = cli(map, temp, args);
            EXPECT_EQ(r.status, 2);
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_NE(r.err.find("sorvane-cli: SORVANE_DRIVES names no usable drive"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("sorvane-cli: SORVANE_DRIVES: ignoring \""), std::string::npos) << r.err;
            EXPECT_TRUE(tree.exists("Temp/a.tmp"));
        }
    }
}

TEST(DriveMapProgram, EveryWarningOfAUsableMapIsShown)
{
    FixtureTree tree;
    tree.make_dir("c");
    const ProgramRun r = cli("C=" + tree.native("c").string() + ";E=relative;C=/again;Q", "", "drives --json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("sorvane-cli: SORVANE_DRIVES: ignoring \"E=relative\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sorvane-cli: SORVANE_DRIVES: drive C given twice"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("sorvane-cli: SORVANE_DRIVES: ignoring \"Q\""), std::string::npos) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["drives"].size(), 1u);
    EXPECT_EQ(j["drives"][0]["root"], "C:\\");
}

TEST(DriveMapProgram, ADriveMappedThroughALinkIsTheFolderBehindIt)
{
    FixtureTree tree;
    tree.make_dir("real/home/empty-1");
    tree.make_dir("real/home/full/empty-2");
    tree.write_file("real/Temp/old.tmp", 10);
    tree.make_dir("elsewhere/empty-but-not-ours");
    fs::create_directory_symlink(tree.native("real"), tree.native("drive-link"));
    // Below the drive's root links stay links: never entered.
    fs::create_directory_symlink(tree.native("elsewhere"), tree.native("real/home/full/to-elsewhere"));
    const std::string map = "C=" + tree.native("drive-link").string();

    const ProgramRun scan = cli(map, tree.native("drive-link/Temp").string(), "scan --json --drive C: empty_folders temp",
                                tree.native("drive-link/home").string());
    ASSERT_EQ(scan.status, 0) << scan.err;
    const auto j = nlohmann::json::parse(scan.out);
    ASSERT_EQ(j["categories"].size(), 2u);
    EXPECT_EQ(j["categories"][0]["key"], "temp");
    EXPECT_EQ(j["categories"][0]["count"], 1);  // TEMP spelled through the link still lies on C:
    EXPECT_EQ(j["categories"][1]["key"], "empty_folders");
    // empty-1 and full/empty-2; full holds a link, which is never entered.
    EXPECT_EQ(j["categories"][1]["count"], 2);

    const ProgramRun clean = cli(map, tree.native("drive-link/Temp").string(), "clean --yes --json temp");
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_FALSE(tree.exists("real/Temp/old.tmp"));
    EXPECT_TRUE(tree.exists("elsewhere/empty-but-not-ours"));
}

#endif
