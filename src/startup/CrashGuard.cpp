#include "CrashGuard.h"

#ifdef _WIN32
#include "StackTrace.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#endif

namespace sorvane {

#ifdef _WIN32

namespace {

std::atomic<SorvaneGuiFailure*> g_failure{nullptr};

const char* exception_name(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_IN_PAGE_ERROR: return "page error";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED: return "array bounds exceeded";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "floating-point division by zero";
    case EXCEPTION_FLT_INVALID_OPERATION: return "invalid floating-point operation";
    case EXCEPTION_NONCONTINUABLE_EXCEPTION: return "non-continuable exception";
    default: return nullptr;
    }
}

// "access violation reading address 0x10 at Qt5Gui.dll+0x1234"
std::string describe(const EXCEPTION_RECORD& record)
{
    char text[256];
    const char* name = exception_name(record.ExceptionCode);
    if (name)
        std::snprintf(text, sizeof text, "%s", name);
    else
        std::snprintf(text, sizeof text, "exception 0x%08lx", static_cast<unsigned long>(record.ExceptionCode));
    std::string out = text;
    if ((record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION || record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
        record.NumberParameters >= 2) {
        const ULONG_PTR kind = record.ExceptionInformation[0];
        std::snprintf(text, sizeof text, " %s address 0x%llx",
                      kind == 0 ? "reading" : kind == 8 ? "executing" : "writing",
                      static_cast<unsigned long long>(record.ExceptionInformation[1]));
        out += text;
    }
    return out + " at " + code_location(record.ExceptionAddress);
}

void copy_text(char* dst, std::size_t size, const std::string& text)
{
    std::snprintf(dst, size, "%s", text.c_str());
}

// Runs on the faulting thread, in a process whose state is unknown: it
// writes into the failure record the launcher gave and calls the launcher's
// report, which never returns. A second fault meanwhile (on another thread,
// or inside the report) waits here for good: the first one's report ends
// the process.
LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* info)
{
    SorvaneGuiFailure* failure = g_failure.exchange(nullptr);
    if (!failure) {
        Sleep(INFINITE);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const std::string message = "the program crashed: " + describe(*info->ExceptionRecord);
    failure->failed = 1;
    copy_text(failure->message, sizeof failure->message, message);
    copy_text(failure->trace, sizeof failure->trace,
              "Traceback (crash):\n" + stack_trace_at(info->ContextRecord) + "crash: " + message + "\n");
    failure->report_and_exit(failure, failure->report_context);
    return EXCEPTION_CONTINUE_SEARCH;  // not reached: the report ends the process
}

}  // namespace

CrashGuard::CrashGuard(SorvaneGuiFailure* failure)
{
    // Without a launcher to report to (a test calling the start directly),
    // a crash stays the system's to handle.
    if (!failure || !failure->report_and_exit)
        return;
    g_failure.store(failure);
    previous_ = reinterpret_cast<void*>(SetUnhandledExceptionFilter(&on_unhandled_exception));
    installed_ = true;
}

CrashGuard::~CrashGuard()
{
    if (!installed_)
        return;
    g_failure.store(nullptr);
    SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(previous_));
}

#else

CrashGuard::CrashGuard(SorvaneGuiFailure*) {}
CrashGuard::~CrashGuard() {}

#endif

}  // namespace sorvane
