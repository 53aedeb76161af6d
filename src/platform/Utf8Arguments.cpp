#include "Utf8Arguments.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

namespace sorvane {

Utf8Arguments::Utf8Arguments(int argc, char** argv)
{
#ifdef _WIN32
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    if (wargv) {
        for (int i = 0; i < wargc; ++i) {
            const int n = WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, nullptr, 0, nullptr, nullptr);
            std::string s(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
            if (n > 1)
                WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, s.data(), n, nullptr, nullptr);
            args_.push_back(std::move(s));
        }
        LocalFree(wargv);
    }
#endif
    if (args_.empty()) {
        for (int i = 0; i < argc; ++i)
            args_.emplace_back(argv[i]);
    }
    for (std::string& a : args_)
        pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
}

}  // namespace sorvane
