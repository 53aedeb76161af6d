#pragma once

#include "GuiModuleApi.h"

namespace sorvane {

// While it lives, a fault that nothing handles (an access violation inside
// Qt's font engine, say) is described in the failure record and handed to
// the launcher's report function, which prints the error line, the trace and
// the Enter prompt and ends the process, instead of the console window
// vanishing with the program. Windows only: elsewhere the system's own crash
// handling stays as it is. One guard at a time, for the whole GUI run.
class CrashGuard {
public:
    explicit CrashGuard(SorvaneGuiFailure* failure);
    ~CrashGuard();
    CrashGuard(const CrashGuard&) = delete;
    CrashGuard& operator=(const CrashGuard&) = delete;

private:
    bool installed_ = false;
    void* previous_ = nullptr;  // the filter installed before, put back at the end
};

}  // namespace sorvane
