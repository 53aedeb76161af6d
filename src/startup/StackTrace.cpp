#include "StackTrace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <execinfo.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace sorvane {

namespace {

constexpr int kMaxFrames = 64;

#ifdef _WIN32
std::string frame_line(const void* address)
{
    return "  " + code_location(address) + "\n";
}
#endif

}  // namespace

#ifdef _WIN32
std::string code_location(const void* address)
{
    char text[MAX_PATH + 64];
    HMODULE module = nullptr;
    wchar_t path[MAX_PATH];
    // A null address would name the program itself.
    if (address && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(address), &module) &&
        GetModuleFileNameW(module, path, MAX_PATH) > 0) {
        const wchar_t* name = path;
        for (const wchar_t* p = path; *p; ++p)
            if (*p == L'\\' || *p == L'/')
                name = p + 1;
        // Module names are ASCII for everything the program loads; anything
        // else is shown as '?' rather than converted on a path that may run
        // in a crashed process.
        std::string narrow;
        for (const wchar_t* p = name; *p; ++p)
            narrow += *p < 0x80 ? static_cast<char>(*p) : '?';
        std::snprintf(text, sizeof text, "%s+0x%llx", narrow.c_str(),
                      static_cast<unsigned long long>(reinterpret_cast<const char*>(address) -
                                                      reinterpret_cast<const char*>(module)));
    } else {
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
    }
    return text;
}

std::string stack_trace_at(const void* saved)
{
    // A copy: unwinding changes the registers it walks.
    CONTEXT context = *static_cast<const CONTEXT*>(saved);
    std::string out;
    for (int i = 0; i < kMaxFrames && context.Rip != 0; ++i) {
        out += frame_line(reinterpret_cast<const void*>(context.Rip));
        DWORD64 image_base = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
        if (!function) {
            // A leaf function keeps no frame: its caller's address is on top of the stack.
            if (context.Rsp == 0)
                break;
            context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
            context.Rsp += sizeof(DWORD64);
            continue;
        }
        void* handler_data = nullptr;
        DWORD64 establisher_frame = 0;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context, &handler_data,
                         &establisher_frame, nullptr);
    }
    return out.empty() ? "  (no frames)\n" : out;
}
#endif

std::string stack_trace()
{
#if defined(__GLIBC__)
    void* frames[kMaxFrames];
    const int n = backtrace(frames, kMaxFrames);
    char** symbols = backtrace_symbols(frames, n);
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "  " + std::string(symbols ? symbols[i] : "?") + "\n";
    std::free(symbols);
    return out;
#elif defined(_WIN32)
    void* frames[kMaxFrames];
    const USHORT n = RtlCaptureStackBackTrace(0, kMaxFrames, frames, nullptr);
    std::string out;
    // The outermost frame returns to nowhere; what Wine reports beyond it is noise.
    for (USHORT i = 0; i < n && frames[i]; ++i)
        out += frame_line(frames[i]);
    return out.empty() ? "  (no frames)\n" : out;
#else
    return "  (no stack trace on this platform)\n";
#endif
}

}  // namespace sorvane
