#pragma once

#include "GuiModule.h"
#include "PlatformServices.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sorvane {

// The console launcher: banner, elevation warning, capability report, then
// the hand-over to the GUI module. Its streams are given so that tests can
// read what it prints and answer its prompt.
class Launcher {
public:
    Launcher(PlatformServices& platform, std::string module_folder, std::ostream& out, std::ostream& err,
             std::istream& in);

    // Runs every step; returns the process's exit status.
    int run(int* argc, char** argv);

    bool is_admin();
    // Prints the capability report; returns the display names of the missing
    // required facilities.
    std::vector<std::string> check_dependencies();

private:
    void wait_for_enter();
    // The error line, the trace on the error stream and the Enter prompt.
    void report_start_failure(const SorvaneGuiFailure& failure);
    // For a failure the module cannot return from: reports it, then ends
    // the process with status 0, as after a failure that returned.
    static void report_and_exit(const SorvaneGuiFailure* failure, void* context);

    PlatformServices& platform_;
    std::string module_folder_;
    std::ostream& out_;
    std::ostream& err_;
    std::istream& in_;
    GuiModule module_;
};

}  // namespace sorvane
