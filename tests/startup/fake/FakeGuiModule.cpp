// A stand-in for the GUI module, so that the launcher's hand-over can be
// tested without a display: it reports what it was asked to and returns the
// code found in SORVANE_FAKE_GUI_EXIT, or fails like a window that threw.
#include "GuiModuleApi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

FAKE_EXPORT const char* sorvane_gui_qt_version(void)
{
    return "5.15.99";
}

FAKE_EXPORT int sorvane_gui_start(int* argc, char** argv, SorvaneGuiFailure* failure)
{
    const char* mode = std::getenv("SORVANE_FAKE_GUI_MODE");
    if (mode && std::strcmp(mode, "throw") == 0) {
        failure->failed = 1;
        std::snprintf(failure->message, sizeof failure->message, "%s", "window could not be created");
        std::snprintf(failure->trace, sizeof failure->trace, "%s", "Traceback (std::runtime_error):\n  at MainWindow\n");
        return 0;
    }
    std::printf("fake event loop ran with %d arguments\n", *argc);
    std::fflush(stdout);
    const char* code = std::getenv("SORVANE_FAKE_GUI_EXIT");
    return code ? std::atoi(code) : 0;
}
