#include "GuiStart.h"

#include "CrashGuard.h"
#include "FatalMessageGuard.h"
#include "FontEngineChoice.h"
#include "MainWindow.h"
#include "PlatformServices.h"
#include "QtTranslation.h"
#include "StackTrace.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

// The C++ runtime's own interface (libstdc++ on Linux and with MinGW, libc++
// with Clang elsewhere) names the exception being handled; MSVC's has none.
#if defined(__has_include)
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define SORVANE_HAVE_CXXABI 1
#endif
#endif

namespace sorvane {

namespace {

void copy_text(char* dst, std::size_t size, const std::string& text)
{
    std::snprintf(dst, size, "%s", text.c_str());
}

// The type of the exception being handled, demangled where possible.
std::string current_exception_type()
{
#if defined(SORVANE_HAVE_CXXABI)
    if (const std::type_info* t = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* name = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : t->name();
        std::free(name);
        return out;
    }
#endif
    return "unknown exception";
}

void describe_failure(SorvaneGuiFailure* failure, const std::string& what)
{
    if (!failure)
        return;
    failure->failed = 1;
    copy_text(failure->message, sizeof failure->message, what);
    const std::string trace = "Traceback (" + current_exception_type() + "):\n" + stack_trace() +
                              current_exception_type() + ": " + what + "\n";
    copy_text(failure->trace, sizeof failure->trace, trace);
}

}  // namespace

int GuiStart::run(int& argc, char** argv, SorvaneGuiFailure* failure)
{
    return run_with(argc, argv, failure, [] { return std::make_unique<MainWindow>(); });
}

int GuiStart::run_with(int& argc, char** argv, SorvaneGuiFailure* failure, const WindowFactory& make_window,
                       const std::optional<QString>& qt_translations)
{
    if (failure) {
        // The launcher's report function stays: the start may need it.
        failure->failed = 0;
        std::memset(failure->message, 0, sizeof failure->message);
        std::memset(failure->trace, 0, sizeof failure->trace);
    }

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    PlatformServices& platform = platform_services();
    (void)platform.set_dpi_awareness();  // already set by the manifest, or unsupported: either way fine

    // Relative names (the log file of the About page) resolve beside the program.
    if (auto dir = platform.executable_directory())
        (void)platform.set_working_directory(*dir);

    // For the whole run, the event loop included: the first paint already
    // reaches the font engine, where a bad font can make Qt crash.
    const CrashGuard crash_is_a_failure(failure);
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QWidget> window;
    try {
        const FatalMessageGuard fatal_is_a_failure(failure);
        {
            // Only the application object reads it: programs the window
            // starts later (the file manager, an editor) inherit nothing.
            const std::optional<std::string> platform_choice = FontEngineChoice::platform_for(
                platform.fonts_without_outlines(), std::getenv("QT_QPA_PLATFORM"), argc, argv);
            if (platform_choice)
                qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform_choice));
            app = std::make_unique<QApplication>(argc, argv);
            if (platform_choice)
                qunsetenv("QT_QPA_PLATFORM");
        }
        QApplication::setApplicationName("Sorvane");
        QApplication::setOrganizationName(QString::fromUtf8("NIMBRA工作室"));
        QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
        // Before any widget exists, so that every one of Qt's texts is Chinese;
        // without the file Qt keeps its English texts and nothing else changes.
        (void)QtTranslation::install(*app, qt_translations ? *qt_translations : QtTranslation::default_folder());
        window = make_window();
        window->show();
    } catch (const std::exception& e) {
        describe_failure(failure, e.what());
        return 0;
    } catch (...) {
        describe_failure(failure, "unknown error");
        return 0;
    }
    const int code = QApplication::exec();
    window.reset();  // the window goes before the application object
    return code;
}

}  // namespace sorvane
