#pragma once

#include "PlatformServices.h"

#include <vector>

namespace sorvane::win32 {

// The shell's recycle bin, all drives at once.
class Win32RecycleBin {
public:
    // Whether shell32 offers the functions to query and empty the bin.
    static bool available();
    // Each item with the size it had before it was deleted, as the shell's
    // recycle-bin folder reports it.
    static Result<std::vector<RecycleBinItem>> list();
    // Empties every drive's bin: no confirmation, no progress window, no sound.
    static Status empty();
};

}  // namespace sorvane::win32
