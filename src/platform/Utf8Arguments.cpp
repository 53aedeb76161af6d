#include "Utf8Arguments.h"

#ifdef _WIN32
#include "Win32Text.h"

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
        // The same lossless conversion as every path: a name with a lone
        // surrogate given on the command line still names that file.
        for (int i = 0; i < wargc; ++i)
            args_.push_back(win32::to_utf8(std::wstring(wargv[i])));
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
