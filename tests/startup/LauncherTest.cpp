#include "FakePlatform.h"
#include "FixtureTree.h"
#include "GuiModule.h"
#include "Launcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

// Parentheses matter: with braces this would be a string of two characters, not sixty.
const std::string kRule(60, '=');

// A folder holding the launcher and, if asked, a GUI module beside it.
fs::path install(FixtureTree& tree, const char* module)
{
    const fs::path dir = tree.native("app");
    fs::create_directories(dir);
    fs::copy_file(SORVANE_LAUNCHER_PATH, dir / "sorvane");
    // A null module leaves the launcher alone in the folder, which is how a missing toolkit is
    // staged. Otherwise the file is copied under the name GuiModule gives, whatever it was called
    // before.
    if (module)
        fs::copy_file(module, dir / GuiModule::file_name());
    return dir;
}

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;  // -1 also when a signal ended it
};

// Runs a command line with no input (Enter at once) and collects stdout and stderr.
RunResult run_command(const std::string& command)
{
    RunResult r;
    // popen carries stdout only, so stderr goes to a file in this folder, which must live until
    // that file has been read.
    FixtureTree scratch;
    const fs::path err_file = scratch.native("stderr.txt");
    FILE* pipe = ::popen((command + " </dev/null 2>'" + err_file.string() + "'").c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        r.out.append(buf, n);
    // pclose waits for the shell to end, so the stderr file is complete when it is opened below. A
    // failed popen has already returned, with status -1 and no text.
    const int st = ::pclose(pipe);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream err(err_file);
    r.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return r;
}

bool ends_with(const std::string& text, const std::string& tail)
{
    // The size test comes first, since with a shorter text the unsigned subtraction would wrap and
    // compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string banner()
{
    return kRule + "\n        Sorvane - NIMBRA工作室\n" + kRule + "\n";
}

}  // namespace

TEST(LauncherReport, ElevatedWithEverythingThereHandsOverAndReturnsTheLoopCode)
{
    FixtureTree tree;
    const fs::path dir = install(tree, SORVANE_FAKE_GUI_MODULE);
    FakePlatform fake;
    fake.elevated = Result<bool>(true);
    std::ostringstream out, err;
    std::istringstream in;
    Launcher launcher(fake, dir.string(), out, err, in);
    int argc = 1;
    char arg0[] = "sorvane";
    char* argv[] = {arg0, nullptr};
    ::setenv("SORVANE_FAKE_GUI_EXIT", "7", 1);
    // The fake module runs inside this process and reads the variable with getenv, so it is set
    // just before the call and removed straight after; later tests then get the default code 0.
    // The module's printf goes to the real stdout, not to `out`.
    const int code = launcher.run(&argc, argv);
    ::unsetenv("SORVANE_FAKE_GUI_EXIT");
    EXPECT_EQ(code, 7);
    const std::string expected_start = banner() + "✓ Qt5 已安装 (Qt 5.15.99)\n";
    EXPECT_EQ(out.str().substr(0, expected_start.size()), expected_start);  // no warning block
    EXPECT_NE(out.str().find("\n✅ 所有依赖已就绪\n🚀 正在启动程序...\n"), std::string::npos);
    EXPECT_EQ(out.str().find("按Enter键退出"), std::string::npos);
}

TEST(LauncherReport, NotElevatedWithOptionalFacilitiesMissing)
{
    FixtureTree tree;
    const fs::path dir = install(tree, SORVANE_FAKE_GUI_MODULE);
    // A failed elevation query must read the same to the user as a plain no, so both passes expect
    // the same text.
    for (bool query_fails : {false, true}) {
        FakePlatform fake;
        if (query_fails)
            fake.elevated = Result<bool>(sorvane::testing::permission_denied_error("token"));
        fake.recycle_bin_missing = true;
        fake.drive_enumeration_missing = true;
        std::ostringstream out, err;
        std::istringstream in;
        Launcher launcher(fake, dir.string(), out, err, in);
        int argc = 1;
        char arg0[] = "sorvane";
        char* argv[] = {arg0, nullptr};
        EXPECT_EQ(launcher.run(&argc, argv), 0);
        const std::string text = out.str();
        const std::string warning = banner() +
                                    "⚠ 警告: 当前未以管理员身份运行\n"
                                    "   某些功能可能需要管理员权限才能正常工作\n"
                                    "   建议右键点击程序，选择'以管理员身份运行'\n"
                                    "\n"
                                    "✓ Qt5 已安装 (Qt 5.15.99)\n";
        EXPECT_EQ(text.substr(0, warning.size()), warning);
        EXPECT_NE(text.find("⚠ freedesktop.org 回收站 未安装，回收站功能将不可用\n"), std::string::npos);
        EXPECT_NE(text.find("⚠ SORVANE_DRIVES 驱动器映射 未安装，磁盘检测功能可能受限\n"), std::string::npos);
        EXPECT_NE(text.find("🚀 正在启动程序..."), std::string::npos);  // the window still opens
    }
}

TEST(LauncherBinary, WithoutTheModuleReportsTheMissingToolkitAndWaitsForEnter)
{
    FixtureTree tree;
    const fs::path dir = install(tree, nullptr);
    const RunResult r = run_command((dir / "sorvane").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, banner().size()), banner());
    EXPECT_NE(r.out.find("❌ Qt5 未安装 - 这是必需依赖\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n💡 建议安装命令:\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n❌ 缺少必要的依赖: Qt5\n请手动安装依赖:\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n或者使用以下命令安装所有依赖:\n"), std::string::npos);
    // Input is /dev/null, so the wait for Enter ends at once and the prompt is the last text
    // printed.
    EXPECT_TRUE(ends_with(r.out, "\n按Enter键退出...")) << r.out;
    EXPECT_EQ(r.out.find("正在启动程序"), std::string::npos);
}

TEST(LauncherBinary, AFailedStartIsReportedAndWaitsForEnter)
{
    FixtureTree tree;
    const fs::path dir = install(tree, SORVANE_FAKE_GUI_MODULE);
    // The assignment in front is shell syntax and holds for this one process. In this mode the
    // fake module fills in the failure and returns 0 without running its loop, and the error text
    // expected below is the module's message.
    const RunResult r = run_command("SORVANE_FAKE_GUI_MODE=throw " + (dir / "sorvane").string());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("🚀 正在启动程序...\n\n❌ 启动程序时出错: window could not be created\n"), std::string::npos);
    EXPECT_TRUE(ends_with(r.out, "\n按Enter键退出...")) << r.out;
}

TEST(LauncherBinary, TheLoopsExitCodeBecomesTheProcessStatus)
{
    FixtureTree tree;
    const fs::path dir = install(tree, SORVANE_FAKE_GUI_MODULE);
    // The path and the two extra words make argc 3; the status 3 comes from the variable, not from
    // that count.
    const RunResult r = run_command("SORVANE_FAKE_GUI_EXIT=3 " + (dir / "sorvane").string() + " -style fusion");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("fake event loop ran with 3 arguments"), std::string::npos);  // argv handed on
    EXPECT_EQ(r.out.find("按Enter键退出"), std::string::npos);
}

#ifdef SORVANE_HAVE_GUI
TEST(LauncherBinary, WithTheRealModuleTheWindowOpensAndKeepsRunning)
{
    // The real GUI runs offscreen until `timeout` stops it: status 124 means
    // the event loop was still running.
    const fs::path launcher = SORVANE_LAUNCHER_PATH;
    // Started from its own place, since install() would put the fake module beside it. The
    // offscreen platform needs no display, and a passing run takes the full 15 seconds.
    const RunResult r = run_command("QT_QPA_PLATFORM=offscreen timeout 15 " + launcher.string());
    EXPECT_EQ(r.status, 124) << r.out;
    EXPECT_NE(r.out.find("✓ Qt5 已安装 (Qt 5."), std::string::npos);
    EXPECT_NE(r.out.find("\n✅ 所有依赖已就绪\n🚀 正在启动程序...\n"), std::string::npos);
}

TEST(LauncherBinary, AFatalQtMessageDuringTheStartIsReportedLikeAnError)
{
    // No platform plugin of that name: Qt gives up inside the application
    // object's constructor with a fatal message, which would abort.
    const fs::path launcher = SORVANE_LAUNCHER_PATH;
    const RunResult r = run_command("QT_QPA_PLATFORM=bogus " + launcher.string());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string qt_message = "no Qt platform plugin could be initialized";
    const std::string error_line = "🚀 正在启动程序...\n\n❌ 启动程序时出错: ";
    const std::size_t at = r.out.find(error_line);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(qt_message, at), std::string::npos) << r.out;  // Qt's own words are the error text
    EXPECT_TRUE(ends_with(r.out, "\n按Enter键退出...")) << r.out;
    // The trace: where Qt gave up, ending with its message.
    const std::size_t trace = r.err.find("Traceback (qFatal):\n");
    ASSERT_NE(trace, std::string::npos) << r.err;
    // The searches start at `trace`, so text printed before the trace does not count. The
    // QGuiApplicationPrivate name shows that the stack was taken while Qt was still setting up the
    // application object.
    EXPECT_NE(r.err.find("QGuiApplicationPrivate", trace), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qFatal: This application failed to start because " + qt_message, trace),
              std::string::npos)
        << r.err;
}
#endif
