/*
 * Loads the GUI library at run time and looks up its two entry points, through which the later
 * calls go. load() must succeed before start() is called, while qt_version() also works without a
 * module and then gives an empty string.
 */
#include "GuiModule.h"

#ifdef _WIN32
#include "Win32Error.h"
#include "Win32Text.h"

#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sorvane {

GuiModule::~GuiModule()
{
    // The module stays loaded until the process ends: Qt keeps threads and
    // atexit handlers that live in it.
}

std::string GuiModule::file_name()
{
#ifdef _WIN32
    return "sorvane_gui.dll";
#else
    return "libsorvane_gui.so";
#endif
}

bool GuiModule::load(const std::string& folder)
{
#ifdef _WIN32
    // The search flag for the module's own folder requires a fully qualified path, so `folder`
    // must be absolute here.
    const std::string path = folder + "\\" + file_name();
    // Search the module's own folder for its dependencies (the Qt DLLs).
    HMODULE h = LoadLibraryExW(win32::to_wide(path).c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!h) {
        error_ = win32::last_error(path).text();
        return false;
    }
    handle_ = h;
    qt_version_ = reinterpret_cast<SorvaneGuiQtVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(h, SORVANE_GUI_QT_VERSION_SYMBOL)));
    start_ = reinterpret_cast<SorvaneGuiStartFn>(reinterpret_cast<void*>(GetProcAddress(h, SORVANE_GUI_START_SYMBOL)));
#else
    const std::string path = folder + "/" + file_name();
    // RTLD_NOW makes unresolved functions fail here, where the error can be reported, instead of
    // at their first call.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        // dlerror() clears the message as it returns it, so it is read once and kept.
        const char* msg = dlerror();
        error_ = msg ? msg : path;
        return false;
    }
    handle_ = h;
    qt_version_ = reinterpret_cast<SorvaneGuiQtVersionFn>(dlsym(h, SORVANE_GUI_QT_VERSION_SYMBOL));
    start_ = reinterpret_cast<SorvaneGuiStartFn>(dlsym(h, SORVANE_GUI_START_SYMBOL));
#endif
    // Both pointers are cleared even if one was found, so loaded(), which tests only start_,
    // cannot report a half-usable module.
    if (!qt_version_ || !start_) {
        error_ = path + ": not a Sorvane GUI module (entry points missing)";
        qt_version_ = nullptr;
        start_ = nullptr;
        return false;
    }
    return true;
}

std::string GuiModule::qt_version() const
{
    const char* v = qt_version_ ? qt_version_() : nullptr;
    return v ? v : "";
}

int GuiModule::start(int* argc, char** argv, SorvaneGuiFailure* failure) const
{
    return start_(argc, argv, failure);
}

}  // namespace sorvane
