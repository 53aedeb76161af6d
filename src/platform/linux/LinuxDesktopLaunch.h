#pragma once

#include "Result.h"

#include <string>

namespace sorvane::linux_fs {

// Starts the desktop's opener, xdg-open, on one native path: the program is
// started directly, so the path reaches it as exactly one argument and no
// shell ever reads it. Does not wait for it; it is reaped in the background
// so that no zombie is left. An error only when it could not be started.
Status start_xdg_open(const std::string& native_path);

}  // namespace sorvane::linux_fs
