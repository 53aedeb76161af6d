// The GUI application start, exported from the GUI module for the launcher.
#include "GuiModuleApi.h"
#include "GuiStart.h"

#include <QtGlobal>

#define SORVANE_EXPORT extern "C" __attribute__((visibility("default")))
#ifdef _WIN32
#undef SORVANE_EXPORT
#define SORVANE_EXPORT extern "C" __declspec(dllexport)
#endif

SORVANE_EXPORT const char* sorvane_gui_qt_version(void)
{
    return qVersion();
}

SORVANE_EXPORT int sorvane_gui_start(int* argc, char** argv, SorvaneGuiFailure* failure)
{
    return sorvane::GuiStart::run(*argc, argv, failure);
}
