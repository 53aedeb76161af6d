// sorvane-cli clean --exclude, run for real over the Linux stand-in: a kept
// path is kept however it is spelt, a path that names nothing is said, and
// the recycle bin keeps what is kept.
#ifndef _WIN32

#include "FixtureTree.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

// sorvane-cli with drive C on the tree's "c" folder, TEMP at C:\Temp and
// the recycle bin at C:\xdg\Trash.
ProgramRun clean(FixtureTree& tree, const std::string& args)
{
    // The program's drive C is this folder, so "C:\Temp" in a test is "c/Temp" in the tree.
    const std::string c = tree.native("c").string();
    // The variables are unset so that the settings of whoever runs the tests cannot steer the
    // clean to other folders. The paths are quoted here, but args goes to the shell as it is, so
    // callers must quote their own values.
    return run_program("env -u TMP -u APPDATA -u TMPDIR -u USERPROFILE -u HOME SORVANE_DRIVES=" + shell_quote("C=" + c) +
                       " TEMP=" + shell_quote(c + "/Temp") + " XDG_DATA_HOME=" + shell_quote(c + "/xdg") + " " +
                       shell_quote(SORVANE_CLI_PATH) + " clean --yes " + args);
}

// Builds one entry in the freedesktop trash layout: the content under "files" and a .trashinfo of
// the same name under "info" that records where it came from. The original place starts with a
// slash and is appended to the folder of drive C, so "/Docs/a.txt" stands for C:\Docs\a.txt.
void trash(FixtureTree& tree, const std::string& name, const std::string& original)
{
    tree.write_file("c/xdg/Trash/files/" + name, 10);
    tree.make_dir("c/xdg/Trash/info");
    std::ofstream(tree.native("c/xdg/Trash/info/" + name + ".trashinfo"))
        << "[Trash Info]\nPath=" << tree.native("c").string() << original << "\nDeletionDate=2026-01-01T10:00:00\n";
}

}  // namespace

TEST(CliExcludeProgram, AKeptFileStaysHoweverItIsSpelt)
{
    struct Case {
        const char* what;
        std::string exclude;
        std::string kept;  // below c/Temp
    };
    // Each spelling differs from the name on disk and must still reach the same file. In the
    // second row C3 89 and C3 A9 are the UTF-8 bytes of É and é, so folding only ASCII letters
    // would miss it.
    const Case cases[] = {
        {"through a link", "C:\\link\\keep.txt", "keep.txt"},
        {"letters beyond ASCII in other case", "C:\\TEMP\\\xC3\x89T\xC3\x89\\PLAN.TXT", "\xC3\xA9t\xC3\xA9/plan.txt"},
        {"a trailing dot and blank", "C:\\Temp\\keep.txt. ", "keep.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own tree, since the clean deletes gone.txt.
        FixtureTree tree;
        tree.write_file("c/Temp/" + c.kept, 10);
        tree.write_file("c/Temp/gone.txt", 10);
        // Makes C:\link\keep.txt a second path to C:\Temp\keep.txt, which only resolving the link
        // can reveal.
        fs::create_directory_symlink(tree.native("c/Temp"), tree.native("c/link"));
        const ProgramRun r = clean(tree, "--exclude " + shell_quote(c.exclude) + " temp");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("names nothing"), std::string::npos) << r.err;
        EXPECT_TRUE(tree.exists("c/Temp/" + c.kept));
        // Shows that the clean really ran; otherwise the kept file would prove nothing.
        EXPECT_FALSE(tree.exists("c/Temp/gone.txt"));
    }
}

TEST(CliExcludeProgram, AKeptPathThatNamesNothingIsSaidAndTheCleanGoesOn)
{
    FixtureTree tree;
    tree.write_file("c/Temp/keep.txt", 10);
    tree.write_file("c/Temp/gone.txt", 10);
    // The second path is one letter short and matches no file. The clean must warn and still
    // honour the first.
    const ProgramRun r = clean(tree, "--exclude 'C:\\Temp\\keep.txt' --exclude 'C:\\Temp\\kep.txt' temp");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("sorvane-cli: warning: --exclude \"C:\\Temp\\kep.txt\" names nothing on disk or in the recycle bin"),
              std::string::npos)
        << r.err;
    // "kep.txt" does not contain "keep.txt", so a hit here would be a warning about the path that
    // does exist.
    EXPECT_EQ(r.err.find("keep.txt"), std::string::npos) << r.err;
    EXPECT_TRUE(tree.exists("c/Temp/keep.txt"));
    EXPECT_FALSE(tree.exists("c/Temp/gone.txt"));
}

TEST(CliExcludeProgram, TheRecycleBinKeepsWhatIsKept)
{
    // An item in the bin can be kept by the drive it is on, by the place it was deleted from or by
    // its place in the bin. C:\Docs is never created, so the second row can match only through the
    // recorded path.
    struct Case {
        const char* what;
        std::string excludes;
        std::vector<std::string> stay;
    };
    const Case cases[] = {
        {"the whole drive", "--exclude 'C:\\'", {"a.txt", "b.txt"}},
        {"an original place", "--exclude 'C:\\Docs\\a.txt'", {"a.txt"}},
        {"a place in the bin", "--exclude 'C:\\xdg\\Trash\\files\\b.txt'", {"b.txt"}},
        {"nothing kept", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureTree tree;
        trash(tree, "a.txt", "/Docs/a.txt");
        trash(tree, "b.txt", "/Docs/b.txt");
        const ProgramRun r = clean(tree, "--json " + c.excludes + " recycle_bin");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("names nothing"), std::string::npos) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        // Two items less those that stay: 0 cleaned for the whole drive, 1 for a single path.
        EXPECT_EQ(j["categories"][0]["cleaned_count"], 2 - static_cast<int>(c.stay.size()));
        // Keeping an item on request must not be reported as a failed removal.
        EXPECT_EQ(j["categories"][0]["failed"], 0);
        for (const char* name : {"a.txt", "b.txt"}) {
            const bool stays = std::find(c.stay.begin(), c.stay.end(), name) != c.stay.end();
            EXPECT_EQ(tree.exists(std::string("c/xdg/Trash/files/") + name), stays) << name;
            // Content and record have to stay or go together, as either one alone is a broken bin
            // entry.
            EXPECT_EQ(tree.exists(std::string("c/xdg/Trash/info/") + name + ".trashinfo"), stays) << name;
        }
    }
}

#endif
