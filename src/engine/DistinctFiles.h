#pragma once

#include "FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace sorvane {

// Gives each file that the categories of one scan counted a number, the same
// for every category that counted it, so that a total over several
// categories counts the file once (the user's temporary folder is measured
// by two categories, INetCache and CrashDumps too). Two items are one file
// when the listing gave them the same identity (hard links are one file);
// where one of them came without an identity (Windows' listing brings
// none), when their paths are one path as the system compares names
// (fold_case). Two items whose identities differ are two files, whatever
// their names (the Linux stand-in has "a" and "A" side by side). Numbers
// are dense, from 0.
class DistinctFiles {
public:
    std::uint32_t number(const std::string& path, const std::optional<FileIdentity>& identity);
    // A number that no other item has: for an item whose path names where it
    // was, not where it lies (an item of the recycle bin).
    std::uint32_t unique() { return next_++; }
    // How many numbers were given.
    std::uint32_t count() const { return next_; }

private:
    struct PathKey {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        bool operator==(const PathKey& o) const { return low == o.low && high == o.high; }
    };
    struct PathKeyHash {
        std::size_t operator()(const PathKey& k) const { return static_cast<std::size_t>(k.low); }
    };
    struct IdentityHash {
        std::size_t operator()(const FileIdentity& id) const
        {
            return static_cast<std::size_t>(id.id_low * 0x9E3779B97F4A7C15ull ^ id.id_high ^ (id.volume << 1));
        }
    };
    static PathKey path_key(const std::string& path);

    // A path is kept as a 128-bit hash of its folded text: a million paths
    // take 16 bytes each, and two different paths share one by chance far
    // less often than a disk fails.
    struct PathEntry {
        std::uint32_t number = 0;
        bool identified = false;  // the file met under this path had an identity
    };
    std::unordered_map<PathKey, PathEntry, PathKeyHash> by_path_;
    std::unordered_map<FileIdentity, std::uint32_t, IdentityHash> by_identity_;
    std::uint32_t next_ = 0;
};

}  // namespace sorvane
