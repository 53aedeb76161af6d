#pragma once

#include <QString>

class QCoreApplication;

namespace sorvane {

// Qt's own texts (the buttons of a message box, the context menu of a text
// box) in Chinese, like the rest of the window, whatever the system's locale.
class QtTranslation {
public:
    // Where Qt's translations lie: Qt's own folder on Linux, "translations"
    // beside the program on Windows (where windeployqt puts them). Needs the
    // application object.
    static QString default_folder();

    // Installs Qt's Chinese catalogue from `folder` on `app` (which owns it
    // from then on). False, and nothing changed, when the folder has none.
    static bool install(QCoreApplication& app, const QString& folder);
};

}  // namespace sorvane
