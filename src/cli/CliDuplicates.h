#pragma once

#include "DuplicateGroup.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace sorvane {

class PlatformServices;

// The "groups" array of the duplicate finder's JSON: one object per group
// with the bytes of one copy and the paths of all copies.
nlohmann::json duplicate_groups_json(const std::vector<DuplicateGroup>& groups);

// sorvane-cli duplicates [--json] [--min-size BYTES] FOLDER...
// Exit status: 0 done; 2 a folder is not there (nothing scanned).
int run_duplicates(PlatformServices& platform, std::ostream& out, std::ostream& err,
                   const std::vector<std::string>& folders, std::uint64_t min_size, bool json_output);

}  // namespace sorvane
