// sorvane-cli run for real with drive maps from the environment.
#ifndef _WIN32

#include "FixtureTree.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

// sorvane-cli with this drive map and TEMP, and no other temporary folder;
// with `home`, that home folder; `more` adds settings to env's
// ("-u NAME NAME=value ...").
ProgramRun cli(const std::string& drives, const std::string& temp, const std::string& args,
               const std::string& home = {}, const std::string& more = {})
{
    // `env` drops the variables that would otherwise come in from whoever runs the tests. It takes
    // its options before the first NAME=value, so `more`, which may hold further -u options, has
    // to stand ahead of SORVANE_DRIVES. An empty `home` leaves HOME as inherited.
    return run_program("env -u TMP -u APPDATA -u TMPDIR -u USERPROFILE " + more +
                       " SORVANE_DRIVES=" + shell_quote(drives) + " TEMP=" + shell_quote(temp) +
                       (home.empty() ? std::string() : " HOME=" + shell_quote(home)) + " " +
                       shell_quote(SORVANE_CLI_PATH) + " " + args);
}

}  // namespace

TEST(DriveMapProgram, AMapThatNamesNoUsableDriveStopsTheProgramBeforeAnything)
{
    FixtureTree tree;
    tree.write_file("Temp/a.tmp", 10);
    const std::string temp = tree.native("Temp").string();
    // In the last map both parts fail, each for its own reason: "XY" is not a single letter, and
    // the path given for E is not absolute.
    for (const char* map : {"C=relative", "nonsense", "XY=/a; E=also-relative"}) {
        // The clean commands carry --yes, so nothing but the bad map stands between them and the
        // file in TEMP.
        for (const char* args : {"clean --yes temp", "clean --yes --json temp", "scan --json temp", "drives"}) {
            SCOPED_TRACE(std::string(map) + " / " + args);
            const ProgramRun r = cli(map, temp, args);
            EXPECT_EQ(r.status, 2);
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_NE(r.err.find("sorvane-cli: SORVANE_DRIVES names no usable drive"), std::string::npos) << r.err;
            // Besides the final message, the part that was passed over is named too.
            EXPECT_NE(r.err.find("sorvane-cli: SORVANE_DRIVES: ignoring \""), std::string::npos) << r.err;
            EXPECT_TRUE(tree.exists("Temp/a.tmp"));
        }
    }
}

TEST(DriveMapProgram, EveryWarningOfAUsableMapIsShown)
{
    FixtureTree tree;
    tree.make_dir("c");
    // One good part and three bad ones: a relative path, a second C and a letter without a path.
    // The good one is enough for status 0, and the warnings go to the error stream, so the output
    // still parses as JSON.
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
    // The drive's root is itself a link, and that one is followed. The tree below is built under
    // "real", while the program is only told of "drive-link".
    fs::create_directory_symlink(tree.native("real"), tree.native("drive-link"));
    // Below the drive's root links stay links: never entered.
    fs::create_directory_symlink(tree.native("elsewhere"), tree.native("real/home/full/to-elsewhere"));
    const std::string map = "C=" + tree.native("drive-link").string();

    // The categories are asked for as "empty_folders temp" but come back with temp first, so the
    // order of the arguments does not decide that of the output.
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
    // Checked under the real path: the file deleted through the link is the one behind it.
    EXPECT_FALSE(tree.exists("real/Temp/old.tmp"));
    EXPECT_TRUE(tree.exists("elsewhere/empty-but-not-ours"));
}

TEST(DriveMapProgram, TheEmptyFoldersOfAHomeAreItsClutterAlone)
{
    FixtureTree tree;
    // Papers/drafts may go although Papers itself, listed below, has to stay.
    const std::vector<std::string> clutter = {"c/home/me/Projects/old", "c/home/me/Papers/drafts"};
    const std::vector<std::string> kept = {
        // The bins' folders, the default one and one XDG_DATA_HOME moves.
        "c/home/me/.local/share/Trash/files", "c/home/me/.local/share/Trash/info",
        "c/home/me/data/Trash/files", "c/home/me/data/Trash/info",
        // The known folders: one user-dirs.dirs names, OneDrive's own.
        "c/home/me/Papers", "c/home/me/OneDrive/Desktop", "c/home/me/OneDrive - Contoso/Documents",
        // What a link in the home leads to.
        "c/home/me/Projects/target",
        // Another user's home.
        "c/home/bob/empty",
    };
    for (const std::string& f : clutter)
        tree.make_dir(f);
    for (const std::string& f : kept)
        tree.make_dir(f);
    tree.write_file("c/home/me/Projects/readme.txt", 1);
    tree.make_dir("c/home/me/.config");
    // $HOME goes into the file as these very characters, so it is the program that must expand it
    // to find that Papers is the documents folder.
    std::ofstream(tree.native("c/home/me/.config/user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    // The link's target is relative and resolves from the folder holding the link, c/home/me.
    // Projects/target is empty like Projects/old next to it, and only the link leading to it makes
    // the difference.
    fs::create_directory_symlink("Projects/target", tree.native("c/home/me/shortcut"));
    const std::string map = "C=" + tree.native("c").string();
    const std::string home = tree.native("c/home/me").string();
    // The other XDG variables are unset so that the settings of whoever runs the tests cannot move
    // folders. XDG_DATA_HOME points at me/data, which is why the bin under data has to be spared
    // as well as the default one.
    const std::string xdg = "-u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME XDG_DATA_HOME=" +
                            shell_quote(tree.native("c/home/me/data").string());

    const ProgramRun scan = cli(map, "", "scan --json empty_folders", home, xdg);
    ASSERT_EQ(scan.status, 0) << scan.err;
    const auto scanned = nlohmann::json::parse(scan.out);
    // The two are Projects/old and Papers/drafts; the loop after it shows that a scan removes
    // nothing.
    EXPECT_EQ(scanned["categories"][0]["count"], 2) << scan.out;
    for (const std::string& f : kept)
        EXPECT_TRUE(tree.exists(f)) << f;

    const ProgramRun clean = cli(map, "", "clean --yes --json empty_folders", home, xdg);
    ASSERT_EQ(clean.status, 0) << clean.err;
    const auto cleaned = nlohmann::json::parse(clean.out);
    EXPECT_EQ(cleaned["categories"][0]["cleaned_count"], 2) << clean.out;
    for (const std::string& f : clutter)
        EXPECT_FALSE(tree.exists(f)) << f;
    // The second check matters most for Papers: with drafts gone it is empty itself, and it must
    // still be there.
    for (const std::string& f : kept)
        EXPECT_TRUE(tree.exists(f)) << f;
}

#endif
