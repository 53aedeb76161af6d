#pragma once

#include "GuiModuleApi.h"

#include <QtGlobal>

namespace sorvane {

// While it lives, a fatal Qt message (a platform plugin that cannot be
// loaded, a display that cannot be opened) ends the start the way an
// exception does: described in the failure record and reported through the
// launcher, instead of Qt's abort. Other messages go on to the handler that
// was installed before. One guard at a time, on the thread that starts the GUI.
class FatalMessageGuard {
public:
    explicit FatalMessageGuard(SorvaneGuiFailure* failure);
    ~FatalMessageGuard();
    FatalMessageGuard(const FatalMessageGuard&) = delete;
    FatalMessageGuard& operator=(const FatalMessageGuard&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler previous_;
};

}  // namespace sorvane
