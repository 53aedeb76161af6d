#pragma once

// The C interface between the console launcher and the GUI module. It is
// plain C so that the launcher, which links no Qt, can load the module at run
// time and a missing toolkit shows up as a failed load, not a loader error.

#ifdef __cplusplus
extern "C" {
#endif

struct SorvaneGuiFailure;

// Reports a failed start as the launcher does after a failed return, then
// ends the process; it never returns. The module calls it for a failure it
// cannot return from (a fatal Qt message, after which Qt would abort).
typedef void (*SorvaneGuiReportFn)(const struct SorvaneGuiFailure* failure, void* context);

// Filled by the module when the application object or the main window could
// not be created; the event loop never ran then.
struct SorvaneGuiFailure {
    int failed;              // non-zero when the start failed
    char message[2048];      // the error's text (UTF-8)
    char trace[16384];       // where it happened, as well as the platform can tell
    // Set by the launcher before the start (may be null); the module never changes them.
    SorvaneGuiReportFn report_and_exit;
    void* report_context;
};

// The Qt version the module runs with, e.g. "5.15.8".
typedef const char* (*SorvaneGuiQtVersionFn)(void);
// Runs the GUI start; returns the event loop's exit code. `argc` must stay
// alive for the whole run (the application object keeps a reference to it).
typedef int (*SorvaneGuiStartFn)(int* argc, char** argv, struct SorvaneGuiFailure* failure);

#define SORVANE_GUI_QT_VERSION_SYMBOL "sorvane_gui_qt_version"
#define SORVANE_GUI_START_SYMBOL "sorvane_gui_start"

#ifdef __cplusplus
}
#endif
