#include "DistinctFiles.h"

#include "CaseFold.h"

#include <xxhash.h>

namespace sorvane {

DistinctFiles::PathKey DistinctFiles::path_key(const std::string& path)
{
    const std::string folded = fold_case(path);
    const XXH128_hash_t h = XXH3_128bits(folded.data(), folded.size());
    return PathKey{h.low64, h.high64};
}

std::uint32_t DistinctFiles::number(const std::string& path, const std::optional<FileIdentity>& identity)
{
    const PathKey key = path_key(path);
    std::optional<std::uint32_t> found;
    if (identity) {
        const auto it = by_identity_.find(*identity);
        if (it != by_identity_.end())
            found = it->second;
    }
    const auto by_name = by_path_.find(key);
    // Two identities that differ are two files: the name decides only
    // where one side has none.
    if (!found && by_name != by_path_.end() && !(identity && by_name->second.identified))
        found = by_name->second.number;
    const std::uint32_t n = found ? *found : next_++;
    // Both ways of meeting the file again lead here from now on.
    if (by_name == by_path_.end())
        by_path_.emplace(key, PathEntry{n, identity.has_value()});
    if (identity)
        by_identity_.emplace(*identity, n);
    return n;
}

}  // namespace sorvane
