#pragma once

#include "FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Gives each file that the categories of one scan counted a number, the same
// for every category that counted it, so that a total over several
// categories counts the file once (the user's temporary folder is measured
// by two categories, INetCache and CrashDumps too). Two items are one file
// when the listing gave them the same identity (hard links are one file);
// where one of them came without an identity (what the system reported by
// its path alone: a file queried on its own, a copy of a duplicate group),
// when their paths are one path as the system compares names (fold_case). Two items whose identities differ are two files, whatever
// their names (the Linux stand-in has "a" and "A" side by side). Numbers
// are dense, from 0.
//
// A scan may count a million files: each is kept as 64-bit hashes of its
// folded path and of its identity, in flat tables of about 24 bytes a file.
// Two different files of a scan of a million share a hash by chance about
// once in thirty million such scans; they are then counted as one.
class DistinctFiles {
public:
    std::uint32_t number(const std::string& path, const std::optional<FileIdentity>& identity);
    // A number that no other item has: for an item whose path names where it
    // was, not where it lies (an item of the recycle bin).
    std::uint32_t unique() { return next_++; }
    // How many numbers were given.
    std::uint32_t count() const { return next_; }

private:
    // Open addressing over 64-bit keys (0 marks a free slot), each with a
    // 32-bit value.
    class Table {
    public:
        // The value stored for `key`, or nullptr.
        std::uint32_t* find(std::uint64_t key);
        // Stores `value` unless the key is there already.
        void insert(std::uint64_t key, std::uint32_t value);

    private:
        void grow();
        std::vector<std::uint64_t> keys_;
        std::vector<std::uint32_t> values_;
        std::size_t used_ = 0;
    };

    // The path table's values carry this bit when the file met under the
    // path had an identity.
    static constexpr std::uint32_t kIdentified = 0x80000000u;

    Table by_path_;
    Table by_identity_;
    std::uint32_t next_ = 0;
};

}  // namespace sorvane
