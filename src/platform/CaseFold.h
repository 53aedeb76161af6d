#pragma once

#include <string>
#include <string_view>

namespace sorvane {

// The key under which two spellings of a path that differ only in letter
// case are equal, letter case being what the system takes it for. Paths are
// compared this way wherever keeping a file depends on it: when in doubt,
// two spellings name the same file. Folds letter by letter, so the key of a
// folder's path is a prefix of the key of every path below it.
//  - Windows: the system's own upper-casing table, the one an ordinal
//    comparison that ignores case uses, applied to each UTF-16 unit on its
//    own (an unpaired surrogate, carried as WTF-8, stays as it is).
//    Characters beyond the 16-bit range have no case there.
//  - Linux stand-in: Unicode's simple case folding, one code point to one
//    (no "ß" to "ss", no Turkic dotted I). Bytes that are not UTF-8 stay
//    as they are.
// The implementation is the one built for the system (platform/linux,
// platform/win32).
std::string fold_case(std::string_view text);

}  // namespace sorvane
