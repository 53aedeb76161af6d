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

    PlatformServices& platform_;
    std::string module_folder_;
    std::ostream& out_;
    std::ostream& err_;
    std::istream& in_;
    GuiModule module_;
};

}  // namespace sorvane
