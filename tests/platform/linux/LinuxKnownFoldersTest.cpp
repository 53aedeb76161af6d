/*
 * Checks how Linux paths and settings turn into drive-letter paths. The first test feeds text
 * straight to the user-dirs parser; the known-folders tests build a scratch tree, map drives onto
 * folders inside it, set HOME and the XDG variables, and ask the platform object for its folders.
 * The last test follows symbolic links and expects the end of the chain as a drive path, or a
 * failure. The variables belong to the whole process, so each test that asks for known folders
 * sets the ones its result rests on first.
 */
#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "ScopedEnv.h"
#include "XdgUserDirs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

TEST(XdgUserDirs, TakesTheFoldersTheFileNamesAndNothingElse)
{
    // Each line is one rule of the format. The doubled escapes put \"q\" into the text, which must
    // come out as plain quotes; $HOMEX must not be taken for $HOME followed by an X; and the last
    // line has no newline yet still counts.
    const std::string text =
        "# This file is written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n"
        "XDG_DOWNLOAD_DIR=\"/data/downloads/\"\n"
        "XDG_MUSIC_DIR=\"$HOME\"\n"                  // switched off
        "XDG_VIDEOS_DIR=\"$HOME/\"\n"                // switched off too
        "XDG_PUBLICSHARE_DIR=\"$HOME/Pub \\\"q\\\"\"\n"
        "  XDG_TEMPLATES_DIR = \"$HOME/Templates\"\n"
        "#XDG_PICTURES_DIR=\"$HOME/commented\"\n"
        "XDG_PICTURES_DIR=relative\n"
        "XDG_PROJECTS_DIR=\"rel/projects\"\n"
        "XDG_X_DIR=\"$HOMEX/y\"\n"
        "XDG_DIR=\"$HOME/nameless\"\n"
        "FOO_DIR=\"$HOME/foo\"\n"
        "XDG_OPEN_DIR=\"$HOME/no end\n"
        "XDG_TAIL_DIR=\"$HOME/tail\" junk\n"
        "XDG_LAST_DIR=\"$HOME/last\"";
    // The home is given with a trailing slash, yet "$HOME/Desktop" must give /home/me/Desktop with
    // a single one, and "/data/downloads/" loses its own. The vectors are compared whole, so the
    // order of the lines in the text counts too.
    EXPECT_EQ(XdgUserDirs::parse(text, "/home/me/"),
              (std::vector<std::string>{"/home/me/Desktop", "/home/me/文档", "/data/downloads", "/home/me/Pub \"q\"",
                                        "/home/me/Templates", "/home/me/last"}));
    // Without a home, only the absolute ones.
    EXPECT_EQ(XdgUserDirs::parse(text, ""), (std::vector<std::string>{"/data/downloads"}));
}

TEST(LinuxKnownFolders, TheUserDirsAndTheBaseFoldersOnTheMappedDrives)
{
    FixtureTree tree;
    tree.make_dir("c/home/me/.config");
    tree.make_dir("elsewhere");
    const std::string c = tree.native("c").string();
    const std::string home = c + "/home/me";
    {
        // The inner block closes the stream, so the text is on disk before known_folders() reads
        // it.
        std::ofstream dirs(tree.native("c/home/me/.config/user-dirs.dirs"));
        // The first two entries lie below the folder mapped as C: and come back as C:\home\me\桌面
        // and C:\data\Docs, though neither folder is created. The third lies in "elsewhere", which
        // no drive covers, so it is missing from the result.
        dirs << "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_DOCUMENTS_DIR=\"" << c << "/data/Docs\"\n"
             << "XDG_DOWNLOAD_DIR=\"" << tree.native("elsewhere").string() << "/dl\"\n";
    }
    LinuxPlatform p(DriveMap::parse("C=" + c));
    ScopedEnv h("HOME", home);
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", tree.native("elsewhere").string());  // on no drive: left out
    ScopedEnv cache("XDG_CACHE_HOME", "relative/cache");                  // not absolute: the default
    ScopedEnv state("XDG_STATE_HOME", c + "/state");
    const KnownFolders known = p.known_folders();
    EXPECT_EQ(known.personal, (std::vector<std::string>{"C:\\home\\me\\桌面", "C:\\data\\Docs"}));
    EXPECT_EQ(known.program_data, (std::vector<std::string>{"C:\\home\\me\\.config", "C:\\home\\me\\.cache",
                                                            "C:\\state", "C:\\home\\me\\.local"}));
    // The homes lie side by side.
    EXPECT_EQ(known.profiles, std::vector<std::string>{"C:\\home"});

    // XDG_CONFIG_HOME says where the file is.
    tree.make_dir("c/cfg");
    {
        std::ofstream dirs(tree.native("c/cfg/user-dirs.dirs"));
        dirs << "XDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    }
    // HOME is unchanged, so $HOME/Musik still resolves below the old home although the file now
    // lies in c/cfg.
    ScopedEnv moved("XDG_CONFIG_HOME", c + "/cfg");
    EXPECT_EQ(p.known_folders().personal, std::vector<std::string>{"C:\\home\\me\\Musik"});
}

TEST(LinuxKnownFolders, TheProfilesFolderIsTheHomesParentBelowTheRoot)
{
    FixtureTree tree;
    tree.make_dir("c/home/me");
    tree.make_dir("c/root");
    const std::string c = tree.native("c").string();
    LinuxPlatform p(DriveMap::parse("C=" + c));
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    struct Case { std::string home; std::vector<std::string> profiles; };
    const Case cases[] = {
        {c + "/home/me", {"C:\\home"}},
        {c + "//home//me//", {"C:\\home"}},
        {c + "/root", {}},  // the drive's root holds far more than homes
        {"/", {}},
        {"relative/me", {}},
    };
    // HOME is set anew in each round, and known_folders() must follow it on the same platform
    // object. For c + "/root" the parent is the mapped folder itself, C:\, so no profiles folder
    // is reported.
    for (const Case& k : cases) {
        ScopedEnv h("HOME", k.home);
        EXPECT_EQ(p.known_folders().profiles, k.profiles) << k.home;
    }
}

TEST(LinuxKnownFolders, APipeInPlaceOfTheFileHoldsNothingUp)
{
    FixtureTree tree;
    tree.make_dir("c/home/me/.config");
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here:
    // a plain open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(tree.native("c/home/me/.config/user-dirs.dirs").c_str(), 0600), 0);
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    ScopedEnv h("HOME", tree.native("c/home/me").string());
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_TRUE(p.known_folders().personal.empty());
    EXPECT_TRUE(XdgUserDirs::read(tree.native("c/home/me/.config").string(), "/home/me").empty());  // a folder
}

TEST(LinuxLocation, ResolvedPathFollowsEveryLinkToItsEnd)
{
    FixtureTree tree;
    tree.make_dir("c/real/dir");
    tree.write_file("c/real/file.txt");
    tree.make_dir("d/data");
    tree.make_dir("outside/inner");
    // This target is relative and so counts from the folder holding the link; the links below hold
    // absolute host paths, which have to be mapped back to a drive.
    fs::create_directory_symlink("real", tree.native("c/link-to-real"));
    fs::create_directory_symlink(tree.native("c/real/dir"), tree.native("c/real/dirlink"));
    fs::create_directory_symlink(tree.native("d/data"), tree.native("c/to-data"));
    fs::create_directory_symlink(tree.native("outside"), tree.native("c/to-outside"));
    fs::create_directory_symlink(tree.native("c/missing"), tree.native("c/dangling"));
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string() + ";D=" + tree.native("d").string()));

    // No value means that resolving must fail. C:\link-to-real\dirlink passes two links:
    // link-to-real leads to c/real, and dirlink in there leads to c/real/dir, hence C:\real\dir.
    // The path with ".." is refused even though C:\real exists.
    struct Case { const char* path; std::optional<std::string> final; };
    const Case cases[] = {
        {"C:\\real\\dir", "C:\\real\\dir"},
        {"C:\\real\\file.txt", "C:\\real\\file.txt"},
        {"C:\\link-to-real", "C:\\real"},
        {"C:\\link-to-real\\dirlink", "C:\\real\\dir"},
        {"C:\\real\\dirlink", "C:\\real\\dir"},
        {"C:\\to-data", "D:\\data"},
        {"C:\\", "C:\\"},
        {"C:\\to-outside", std::nullopt},       // where no drive letter reaches
        {"C:\\to-outside\\inner", std::nullopt},
        {"C:\\dangling", std::nullopt},
        {"C:\\missing", std::nullopt},
        {"Q:\\real", std::nullopt},
        {"C:\\real\\..\\real", std::nullopt},
    };
    for (const Case& c : cases) {
        const Result<std::string> got = p.resolve_path(c.path);
        if (c.final) {
            ASSERT_TRUE(got.ok()) << c.path << ": " << got.error().text();
            EXPECT_EQ(*got, *c.final) << c.path;
        } else {
            EXPECT_FALSE(got.ok()) << c.path << " -> " << (got.ok() ? *got : std::string());
        }
    }
}
