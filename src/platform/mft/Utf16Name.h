#pragma once

#include "ByteView.h"

#include <string>

namespace sorvane::mft {

// Appends a name of UTF-16LE units as UTF-8. An unpaired surrogate is kept in
// its three-byte generalised form, as the Win32 layer converts names, so that
// the path built from it reaches the same file. Returns false, having
// appended nothing usable, for a name with no Windows path form (a NUL, a
// slash or a backslash in it, or "." or ".." itself): the caller gives it up.
bool append_name_utf8(std::string& out, ByteView utf16);

}  // namespace sorvane::mft
