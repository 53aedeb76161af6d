#include "ChildProgram.h"
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "GuiModule.h"
#include "Launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace sorvane;
using sorvane::testing::ChildRun;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using sorvane::testing::run_child;
namespace fs = std::filesystem;

namespace {

const std::string kRule(60, '=');

#ifdef _WIN32
const char* const kRecycleBinMissing = "⚠ Shell32 回收站接口 未安装，回收站功能将不可用\n";
const char* const kDrivesMissing = "⚠ GetLogicalDriveStrings 驱动器枚举 未安装，磁盘检测功能可能受限\n";
#else
const char* const kRecycleBinMissing = "⚠ freedesktop.org 回收站 未安装，回收站功能将不可用\n";
const char* const kDrivesMissing = "⚠ SORVANE_DRIVES 驱动器映射 未安装，磁盘检测功能可能受限\n";
#endif

// A folder holding the launcher and, if asked, a GUI module beside it.
fs::path install(FixtureTree& tree, const char* module)
{
    const fs::path launcher = fs::u8path(SORVANE_LAUNCHER_PATH);
    const fs::path dir = tree.native("app");
    fs::create_directories(dir);
    fs::copy_file(launcher, dir / launcher.filename());
    if (module)
        fs::copy_file(fs::u8path(module), dir / GuiModule::file_name());
    return dir / launcher.filename();
}

// Runs a launcher with no input (Enter at once), its output with Unix line
// ends (Windows' text mode writes "\r\n").
ChildRun launch(const fs::path& launcher, const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}, int timeout_ms = 120000)
{
    ChildRun r = run_child(launcher.u8string(), args, env, timeout_ms);
    for (std::string* text : {&r.out, &r.err})
        for (std::size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at))
            text->erase(at, 1);
    return r;
}

// Sets an environment variable of this process for the guard's lifetime
// (the fake module, loaded into it, reads it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
#ifdef _WIN32
        _putenv_s(name, value);
#else
        ::setenv(name, value, 1);
#endif
    }
    ~ScopedEnv()
    {
#ifdef _WIN32
        _putenv_s(name_, "");
#else
        ::unsetenv(name_);
#endif
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
};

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
    const fs::path dir = install(tree, SORVANE_FAKE_GUI_MODULE).parent_path();
    FakePlatform fake;
    fake.elevated = Result<bool>(true);
    std::ostringstream out, err;
    std::istringstream in;
    Launcher launcher(fake, dir.u8string(), out, err, in);
    int argc = 1;
    char arg0[] = "sorvane";
    char* argv[] = {arg0, nullptr};
    int code = -1;
    {
        const ScopedEnv exit_code("SORVANE_FAKE_GUI_EXIT", "7");
        code = launcher.run(&argc, argv);
    }
    EXPECT_EQ(code, 7);
    const std::string expected_start = banner() + "✓ Qt5 已安装 (Qt 5.15.99)\n";
    EXPECT_EQ(out.str().substr(0, expected_start.size()), expected_start);  // no warning block
    EXPECT_NE(out.str().find("\n✅ 所有依赖已就绪\n🚀 正在启动程序...\n"), std::string::npos);
    EXPECT_EQ(out.str().find("按Enter键退出"), std::string::npos);
}

TEST(LauncherReport, NotElevatedWithOptionalFacilitiesMissing)
{
    FixtureTree tree;
    const fs::path dir = install(tree, SORVANE_FAKE_GUI_MODULE).parent_path();
    for (bool query_fails : {false, true}) {
        FakePlatform fake;
        if (query_fails)
            fake.elevated = Result<bool>(sorvane::testing::permission_denied_error("token"));
        fake.recycle_bin_missing = true;
        fake.drive_enumeration_missing = true;
        std::ostringstream out, err;
        std::istringstream in;
        Launcher launcher(fake, dir.u8string(), out, err, in);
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
        EXPECT_NE(text.find(kRecycleBinMissing), std::string::npos);
        EXPECT_NE(text.find(kDrivesMissing), std::string::npos);
        EXPECT_NE(text.find("🚀 正在启动程序..."), std::string::npos);  // the window still opens
    }
}

TEST(LauncherBinary, WithoutTheModuleReportsTheMissingToolkitAndWaitsForEnter)
{
    FixtureTree tree;
    const ChildRun r = launch(install(tree, nullptr));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, banner().size()), banner());
    EXPECT_NE(r.out.find("❌ Qt5 未安装 - 这是必需依赖\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n💡 建议安装命令:\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n❌ 缺少必要的依赖: Qt5\n请手动安装依赖:\n"), std::string::npos);
    EXPECT_NE(r.out.find("\n或者使用以下命令安装所有依赖:\n"), std::string::npos);
    EXPECT_TRUE(ends_with(r.out, "\n按Enter键退出...")) << r.out;
    EXPECT_EQ(r.out.find("正在启动程序"), std::string::npos);
}

TEST(LauncherBinary, AFailedStartIsReportedAndWaitsForEnter)
{
    FixtureTree tree;
    const ChildRun r = launch(install(tree, SORVANE_FAKE_GUI_MODULE), {}, {"SORVANE_FAKE_GUI_MODE=throw"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("🚀 正在启动程序...\n\n❌ 启动程序时出错: window could not be created\n"), std::string::npos);
    EXPECT_TRUE(ends_with(r.out, "\n按Enter键退出...")) << r.out;
}

TEST(LauncherBinary, TheLoopsExitCodeBecomesTheProcessStatus)
{
    FixtureTree tree;
    const ChildRun r =
        launch(install(tree, SORVANE_FAKE_GUI_MODULE), {"-style", "fusion"}, {"SORVANE_FAKE_GUI_EXIT=3"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.out.find("fake event loop ran with 3 arguments"), std::string::npos);  // argv handed on
    EXPECT_EQ(r.out.find("按Enter键退出"), std::string::npos);
}

#ifdef SORVANE_HAVE_GUI
TEST(LauncherBinary, WithTheRealModuleTheWindowOpensAndKeepsRunning)
{
    // The real GUI runs offscreen until the deadline ends it: a run that was
    // still going means the event loop was running. Beside the built
    // launcher lie the real module and, on Windows, Qt's DLLs: it loads them
    // from its own folder, whatever the working directory.
    const ChildRun r = launch(fs::u8path(SORVANE_LAUNCHER_PATH), {}, {"QT_QPA_PLATFORM=offscreen"}, 15000);
    EXPECT_TRUE(r.timed_out) << r.out << r.err;
    EXPECT_NE(r.out.find("✓ Qt5 已安装 (Qt 5."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n✅ 所有依赖已就绪\n🚀 正在启动程序...\n"), std::string::npos) << r.out;
}

TEST(LauncherBinary, AFatalQtMessageDuringTheStartIsReportedLikeAnError)
{
    // No platform plugin of that name: Qt gives up inside the application
    // object's constructor with a fatal message, which would abort.
    const ChildRun r = launch(fs::u8path(SORVANE_LAUNCHER_PATH), {}, {"QT_QPA_PLATFORM=bogus"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string qt_message = "no Qt platform plugin could be initialized";
    const std::string error_line = "🚀 正在启动程序...\n\n❌ 启动程序时出错: ";
    const std::size_t at = r.out.find(error_line);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(qt_message, at), std::string::npos) << r.out;  // Qt's own words are the error text
    EXPECT_TRUE(ends_with(r.out, "\n按Enter键退出...")) << r.out;
    // The trace: where Qt gave up (glibc names the function; Windows gives
    // the module and the offset in it), ending with its message.
    const std::size_t trace = r.err.find("Traceback (qFatal):\n");
    ASSERT_NE(trace, std::string::npos) << r.err;
#ifdef _WIN32
    EXPECT_NE(r.err.find("\n  Qt5Gui.dll+0x", trace), std::string::npos) << r.err;
#else
    EXPECT_NE(r.err.find("QGuiApplicationPrivate", trace), std::string::npos) << r.err;
#endif
    EXPECT_NE(r.err.find("qFatal: This application failed to start because " + qt_message, trace),
              std::string::npos)
        << r.err;
}
#endif
