/*
 * Drives the console side of the start: it prints the banner, the warnings and a report of what
 * the system offers, then calls the GUI module. check_dependencies is more than a report, since it
 * loads the module that run starts afterwards. A failed start comes back either as a filled
 * failure record or through the report_and_exit callback, and both end in the same report and
 * Enter prompt. Missing dependencies and failed starts give status 0; otherwise the status is the
 * module's own.
 */
#include "Launcher.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace sorvane {

namespace {

const char* const kToolkitName = "Qt5";

#ifdef _WIN32
const char* const kRecycleBinName = "Shell32 回收站接口";
const char* const kDriveEnumerationName = "GetLogicalDriveStrings 驱动器枚举";
const char* const kInstallHint1 = "   将 Qt5Core.dll、Qt5Gui.dll、Qt5Widgets.dll 复制到 sorvane.exe 所在目录";
const char* const kInstallHint2 = "   并复制 platforms\\qwindows.dll（可用 windeployqt sorvane_gui.dll 一次完成）";
const char* const kInstallLine = "   windeployqt sorvane_gui.dll";
const char* const kInstallAllLine = "   windeployqt --release sorvane_gui.dll";
#else
const char* const kRecycleBinName = "freedesktop.org 回收站";
const char* const kDriveEnumerationName = "SORVANE_DRIVES 驱动器映射";
const char* const kInstallHint1 = "   sudo apt-get install libqt5widgets5";
const char* const kInstallHint2 = "   或把 Qt5 运行库放到 sorvane 所在目录";
const char* const kInstallLine = "   sudo apt-get install libqt5widgets5";
const char* const kInstallAllLine = "   sudo apt-get install libqt5core5a libqt5gui5 libqt5widgets5";
#endif

// Clang is tested first because it defines __GNUC__ as well and would otherwise be named GCC.
std::string runtime_description()
{
#if defined(__clang__)
    return std::string("C++17 运行时 (Clang ") + __clang_version__ + ")";
#elif defined(__GNUC__)
    return std::string("C++17 运行时 (GCC ") + __VERSION__ + ")";
#elif defined(_MSC_VER)
    return "C++17 运行时 (MSVC " + std::to_string(_MSC_VER) + ")";
#else
    return "C++17 运行时";
#endif
}

}  // namespace

Launcher::Launcher(PlatformServices& platform, std::string module_folder, std::ostream& out, std::ostream& err,
                   std::istream& in)
    : platform_(platform), module_folder_(std::move(module_folder)), out_(out), err_(err), in_(in)
{
}

// A query that fails counts as not elevated, so the user sees the warning rather than nothing.
bool Launcher::is_admin()
{
    const auto elevated = platform_.is_elevated();
    return elevated.ok() && elevated.value();
}

// Only the toolkit can land in the returned list and so stop the start. A missing recycle bin or
// drive enumeration prints a warning and the program goes on.
std::vector<std::string> Launcher::check_dependencies()
{
    std::vector<std::string> missing;
    if (module_.load(module_folder_)) {
        out_ << "✓ " << kToolkitName << " 已安装 (Qt " << module_.qt_version() << ")\n";
    } else {
        missing.push_back(kToolkitName);
        out_ << "❌ " << kToolkitName << " 未安装 - 这是必需依赖\n";
        err_ << module_.error() << "\n";
    }
    if (platform_.recycle_bin_available())
        out_ << "✓ " << kRecycleBinName << " 已安装\n";
    else
        out_ << "⚠ " << kRecycleBinName << " 未安装，回收站功能将不可用\n";
    if (platform_.drive_enumeration_available())
        out_ << "✓ " << kDriveEnumerationName << " 已安装\n";
    else
        out_ << "⚠ " << kDriveEnumerationName << " 未安装，磁盘检测功能可能受限\n";
    out_ << "✓ " << runtime_description() << "\n";
    if (!missing.empty()) {
        out_ << "\n💡 建议安装命令:\n";
        out_ << kInstallHint1 << "\n";
        out_ << kInstallHint2 << "\n";
    }
    return missing;
}

// The prompt ends without a line break, so it has to be flushed to be seen. End of input also ends
// the wait, so a closed input does not hang the launcher.
void Launcher::wait_for_enter()
{
    out_ << "\n按Enter键退出..." << std::flush;
    std::string line;
    std::getline(in_, line);
}

int Launcher::run(int* argc, char** argv)
{
    // Comes before the first output, since the banner already holds Chinese text.
    platform_.use_utf8_console();
    const std::string rule(60, '=');
    out_ << rule << "\n" << "        Sorvane - NIMBRA工作室" << "\n" << rule << "\n";

    if (!is_admin()) {
        out_ << "⚠ 警告: 当前未以管理员身份运行\n";
        out_ << "   某些功能可能需要管理员权限才能正常工作\n";
        out_ << "   建议右键点击程序，选择'以管理员身份运行'\n";
        out_ << "\n";
    }

    for (const std::string& warning : platform_.configuration_warnings())
        err_ << "⚠ " << warning << "\n";

    const std::vector<std::string> missing = check_dependencies();
    if (!missing.empty()) {
        std::string names;
        // The separator goes before every name but the first: one name gives "Qt5", two give "Qt5,
        // X".
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        out_ << "\n❌ 缺少必要的依赖: " << names << "\n";
        out_ << "请手动安装依赖:\n";
        out_ << kInstallLine << "\n";
        out_ << "\n或者使用以下命令安装所有依赖:\n";
        out_ << kInstallAllLine << "\n";
        wait_for_enter();
        return 0;
    }

    out_ << "\n✅ 所有依赖已就绪\n";
    out_ << "🚀 正在启动程序...\n" << std::flush;

    // The braces zero the record, so failed is 0 and the texts are empty unless the module fills
    // them. The callback and its context have to be set before start, because a fatal message
    // inside the module reports through them without returning here.
    SorvaneGuiFailure failure{};
    failure.report_and_exit = &Launcher::report_and_exit;
    failure.report_context = this;
    const int code = module_.start(argc, argv, &failure);
    // The failure flag outranks the returned code, which is 0 when the start was caught failing.
    if (failure.failed) {
        report_start_failure(failure);
        return 0;
    }
    return code;
}

void Launcher::report_start_failure(const SorvaneGuiFailure& failure)
{
    out_ << "\n❌ 启动程序时出错: " << failure.message << "\n" << std::flush;
    err_ << failure.trace << std::flush;
    wait_for_enter();
}

void Launcher::report_and_exit(const SorvaneGuiFailure* failure, void* context)
{
    // context is the launcher that run stored in the record; it is still alive because run has not
    // returned yet.
    static_cast<Launcher*>(context)->report_start_failure(*failure);
    // Whatever the module had half built stays as it is: no destructor or
    // exit handler runs over it. The streams were flushed above.
    std::_Exit(0);
}

}  // namespace sorvane
