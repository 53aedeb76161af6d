// The launcher, run for real, with drive maps from the environment: it shows
// every warning, and a map that names no usable drive keeps the window shut.
#include "FixtureTree.h"
#include "GuiModule.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

// The launcher with the fake GUI module beside it, which says when it runs.
fs::path install(FixtureTree& tree)
{
    const fs::path dir = tree.native("app");
    fs::create_directories(dir);
    fs::copy_file(SORVANE_LAUNCHER_PATH, dir / "sorvane");
    fs::copy_file(SORVANE_FAKE_GUI_MODULE, dir / GuiModule::file_name());
    return dir;
}

ProgramRun launch(const fs::path& dir, const std::string& drives)
{
    return run_program("env SORVANE_DRIVES=" + shell_quote(drives) + " " + shell_quote((dir / "sorvane").string()));
}

}  // namespace

TEST(LauncherDriveMap, AMapThatNamesNoUsableDriveKeepsTheWindowShut)
{
    FixtureTree tree;
    const fs::path dir = install(tree);
    for (const char* map : {"C=relative", "nonsense;", "XY=/a"}) {
        SCOPED_TRACE(map);
        const ProgramRun r = launch(dir, map);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find("\n❌ SORVANE_DRIVES names no usable drive"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("⚠ SORVANE_DRIVES: ignoring \""), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("\n按Enter键退出..."), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("正在启动程序"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("fake event loop"), std::string::npos) << r.out;
    }
}

TEST(LauncherDriveMap, EveryWarningOfAUsableMapIsShownAndTheWindowStarts)
{
    FixtureTree tree;
    const fs::path dir = install(tree);
    tree.make_dir("c");
    const ProgramRun r = launch(dir, "C=" + tree.native("c").string() + ";E=relative;C=/again");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.err.find("⚠ SORVANE_DRIVES: ignoring \"E=relative\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("⚠ SORVANE_DRIVES: drive C given twice"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("fake event loop"), std::string::npos) << r.out;
}
