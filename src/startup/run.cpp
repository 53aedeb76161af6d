// sorvane: the console launcher. It prints its report and hands over to the
// GUI module that lies beside it.
#include "Launcher.h"

#include <iostream>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int launch(int argc, char** argv)
{
    sorvane::PlatformServices& platform = sorvane::platform_services();
    const auto folder = platform.executable_directory();
    sorvane::Launcher launcher(platform, folder ? *folder : std::string("."), std::cout, std::cerr, std::cin);
    static int app_argc;  // must outlive the application object
    app_argc = argc;
    return launcher.run(&app_argc, argv);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** wargv)
{
    // The GUI toolkit reads the wide command line itself; hand it UTF-8 copies.
    static std::vector<std::string> args;
    static std::vector<char*> argv;
    for (int i = 0; i < argc; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, s.data(), n, nullptr, nullptr);
        args.push_back(std::move(s));
    }
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return launch(argc, argv.data());
}
#else
int main(int argc, char** argv)
{
    return launch(argc, argv);
}
#endif
