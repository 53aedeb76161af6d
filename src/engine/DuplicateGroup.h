#pragma once

#include "PlatformServices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// One copy of a duplicate group, with what the listing said of it when it
// was found: a removal later acts only if the file still looks the same.
struct DuplicateCopy {
    std::string path;
    FileInfo found;
    // Where it lies, as the engine judged it when it found it: the key of a
    // category whose clean removes files from that place ("downloads",
    // "temp"...), empty when none does; and whether it lies in one of the
    // user's own folders (Documents, Pictures...).
    std::string cleaned_by = {};
    bool in_user_folder = false;
    // The file it was read from, as the handle that read it said: all names
    // of one file share it (see FileIdentity). Unknown for a copy that was
    // not found by reading it.
    std::optional<FileIdentity> identity = std::nullopt;
};

// Two or more files with byte-for-byte the same content, each a different
// file (hard links to one file appear once), in path order.
struct DuplicateGroup {
    std::uint64_t size = 0;  // bytes of one copy
    std::vector<DuplicateCopy> files;

    // What removing all copies but one would free.
    std::uint64_t redundant_bytes() const { return files.empty() ? 0 : size * (files.size() - 1); }
};

}  // namespace sorvane
