#pragma once

#include <QString>

namespace sorvane {

// The absolute path of a data file shipped with the program ("logo.png").
// The data files lie beside the executable, where the build and the installer
// put them; when the executable's folder cannot be found (a development run
// from elsewhere) the current working directory stands in. Never fails and
// never tests the file: callers check that it exists.
QString resource_path(const QString& relative_path);

}  // namespace sorvane
