#pragma once

#include "SysError.h"

#include <QString>

namespace sorvane {

// Why the system did not open something for the user (the journal in its
// viewer, an item's folder in the file manager), in the user's words: what
// it was, its place as the user knows it, and the cause as far as it can
// be told (gone, or nothing here to open it), never the system's own
// English text.
QString open_failure_text(const QString& what, const QString& place, const SysError& error, bool still_there);

}  // namespace sorvane
