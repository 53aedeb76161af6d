/*
 * Loads the GUI library from a given folder at run time and finds its two entry points by symbol
 * name. load has to succeed before start, which calls through its pointer without a check;
 * qt_version may be called at any time and gives an empty string when there is no module. A failed
 * load leaves its reason in error_. The library is not unloaded, not even by the destructor.
 */
#include "GuiModule.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sorvane {

#ifdef _WIN32
namespace {

std::wstring widen(const std::string& s)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (s.empty())
        return {};
    // The first call only measures, the second fills. The explicit length leaves the terminator
    // out of n, so n is the string's exact size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

std::string last_error_text(DWORD code)
{
    wchar_t* buf = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in buf, hence the cast.
    // buf stays null for a code without text, and the result is then the bare number.
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string out = "error " + std::to_string(code);
    if (buf) {
        // The length -1 makes n count the terminator: for "Ab" n is 3 and the string gets 2
        // characters.
        const int n = WideCharToMultiByte(CP_UTF8, 0, buf, -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, buf, -1, text.data(), n, nullptr, nullptr);
        LocalFree(buf);
        // System messages end in a line break, which would split the caller's error line.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        out += ": " + text;
    }
    return out;
}

}  // namespace
#endif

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
    const std::string path = folder + "\\" + file_name();
    // Search the module's own folder for its dependencies (the Qt DLLs).
    HMODULE h = LoadLibraryExW(widen(path).c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!h) {
        error_ = path + ": " + last_error_text(GetLastError());
        return false;
    }
    handle_ = h;
    qt_version_ = reinterpret_cast<SorvaneGuiQtVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(h, SORVANE_GUI_QT_VERSION_SYMBOL)));
    start_ = reinterpret_cast<SorvaneGuiStartFn>(reinterpret_cast<void*>(GetProcAddress(h, SORVANE_GUI_START_SYMBOL)));
#else
    const std::string path = folder + "/" + file_name();
    // RTLD_NOW resolves the functions the module needs here, so a missing one fails the load and
    // not a later call.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* msg = dlerror();
        error_ = msg ? msg : path;
        return false;
    }
    handle_ = h;
    qt_version_ = reinterpret_cast<SorvaneGuiQtVersionFn>(dlsym(h, SORVANE_GUI_QT_VERSION_SYMBOL));
    start_ = reinterpret_cast<SorvaneGuiStartFn>(dlsym(h, SORVANE_GUI_START_SYMBOL));
#endif
    // Both entry points or neither: clearing the two keeps qt_version from calling into a module
    // that was refused.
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
