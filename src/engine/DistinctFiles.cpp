/*
 * Turns a file's folded path and its identity into 64-bit keys and looks them up in two hash
 * tables, so that a file met again gets the number it had. Identity is asked first and the path
 * second; a new number is given only when neither settles it. Entries are never overwritten or
 * removed.
 */
#include "DistinctFiles.h"

#include "CaseFold.h"

#include <xxhash.h>

namespace sorvane {

namespace {

// Key 0 marks a free slot, so a hash of 0 becomes 1; stored as 0, the entry could never be found.
std::uint64_t nonzero(std::uint64_t h)
{
    return h == 0 ? 1 : h;
}

std::uint64_t path_key(const std::string& path)
{
    const std::string folded = fold_case(path);
    return nonzero(XXH3_64bits(folded.data(), folded.size()));
}

std::uint64_t identity_key(const FileIdentity& id)
{
    const std::uint64_t words[3] = {id.volume, id.id_high, id.id_low};
    return nonzero(XXH3_64bits(words, sizeof words));
}

}  // namespace

std::uint32_t* DistinctFiles::Table::find(std::uint64_t key)
{
    if (keys_.empty())
        return nullptr;
    // The size is 1024 doubled some number of times, so the mask acts as a modulo: with 1024
    // slots, key 2047 starts at slot 1023 and the search wraps to 0.
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        if (keys_[i] == key)
            return &values_[i];
        if (keys_[i] == 0)
            return nullptr;
    }
}

void DistinctFiles::Table::insert(std::uint64_t key, std::uint32_t value)
{
    // At most three quarters full: a search always meets a free slot soon.
    if ((used_ + 1) * 4 > keys_.size() * 3)
        grow();
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t i = key & mask;; i = (i + 1) & mask) {
        if (keys_[i] == key)
            return;
        if (keys_[i] == 0) {
            keys_[i] = key;
            values_[i] = value;
            ++used_;
            return;
        }
    }
}

// Runs on the first insert and then when the load would pass three quarters: 1024 slots hold 768
// keys, and the next insert doubles them. Every key is placed anew because the mask changes.
void DistinctFiles::Table::grow()
{
    std::vector<std::uint64_t> keys(keys_.empty() ? 1024 : keys_.size() * 2, 0);
    std::vector<std::uint32_t> values(keys.size(), 0);
    const std::size_t mask = keys.size() - 1;
    for (std::size_t j = 0; j < keys_.size(); ++j) {
        if (keys_[j] == 0)
            continue;
        std::size_t i = keys_[j] & mask;
        while (keys[i] != 0)
            i = (i + 1) & mask;
        keys[i] = keys_[j];
        values[i] = values_[j];
    }
    keys_.swap(keys);
    values_.swap(values);
}

std::uint32_t DistinctFiles::number(const std::string& path, const std::optional<FileIdentity>& identity)
{
    const std::uint64_t by_name = path_key(path);
    const std::uint64_t by_id = identity ? identity_key(*identity) : 0;
    std::optional<std::uint32_t> found;
    if (identity) {
        if (const std::uint32_t* n = by_identity_.find(by_id))
            found = *n;
    }
    const std::uint32_t* named = by_path_.find(by_name);
    // Two identities that differ are two files: the name decides only
    // where one side has none.
    if (!found && named && !(identity && (*named & kIdentified)))
        found = *named & ~kIdentified;
    // Numbers must stay below 0x80000000, since the path table uses the top bit as a flag. For
    // example, "C:\a" with identity X gets 0, "C:\A" without one also gets 0, and "C:\A" with
    // identity Y gets 1.
    const std::uint32_t n = found ? *found : next_++;
    // Both ways of meeting the file again lead here from now on.
    if (!named)
        by_path_.insert(by_name, n | (identity ? kIdentified : 0));
    if (identity)
        by_identity_.insert(by_id, n);
    return n;
}

}  // namespace sorvane
