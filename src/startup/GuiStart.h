#pragma once

#include "GuiModuleApi.h"

#include <functional>
#include <memory>

class QWidget;

namespace sorvane {

// Creates the application and the main window and runs the event loop.
class GuiStart {
public:
    using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

    // The steps of the start, in order. Returns the event loop's exit code.
    // An exception while the application object or the window is created is
    // caught and described in `failure` (the event loop never runs then).
    static int run(int& argc, char** argv, SorvaneGuiFailure* failure);

    // The same with another window, for tests.
    static int run_with(int& argc, char** argv, SorvaneGuiFailure* failure, const WindowFactory& make_window);
};

}  // namespace sorvane
