/*
 * Turns up to 64 frames, innermost first, into text; one free releases the symbol array with its
 * strings, and a null array gives "?" lines.
 */
#include "StackTrace.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace sorvane {

std::string stack_trace()
{
#if defined(__GLIBC__)
    void* frames[64];
    const int n = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, n);
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "  " + std::string(symbols ? symbols[i] : "?") + "\n";
    std::free(symbols);
    return out;
#else
    return "  (no stack trace on this platform)\n";
#endif
}

}  // namespace sorvane
