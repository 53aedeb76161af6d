#pragma once

#include "GuiModuleApi.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

    // The same with another window, for tests, and Qt's translations taken
    // from `qt_translations` instead of the platform's usual folder. A fatal
    // Qt message meanwhile goes to the failure's report function, which ends
    // the process (see FatalMessageGuard).
    static int run_with(int& argc, char** argv, SorvaneGuiFailure* failure, const WindowFactory& make_window,
                        const std::optional<QString>& qt_translations = std::nullopt);
};

}  // namespace sorvane
