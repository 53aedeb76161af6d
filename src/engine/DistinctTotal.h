#pragma once

#include "ByteTotal.h"

#include <cstdint>
#include <vector>

namespace sorvane {

// A total that counts each file once, however many categories name it, by
// the numbers DistinctFiles gave the files. Files can be marked as kept
// before anything is added: then they add nothing, whoever names them.
class DistinctTotal {
public:
    // Of no effect on a file counted already: keep first, then add.
    void keep(std::uint32_t file);
    // Counts the file with its bytes, unless it was counted or kept already.
    // Returns whether it was counted now.
    bool add(std::uint32_t file, std::uint64_t bytes);

    std::int64_t count() const { return count_; }
    const ByteTotal& bytes() const { return bytes_; }

private:
    enum : std::uint8_t { kFree = 0, kCounted = 1, kKept = 2 };
    std::uint8_t& state(std::uint32_t file);

    std::vector<std::uint8_t> states_;
    std::int64_t count_ = 0;
    ByteTotal bytes_;
};

}  // namespace sorvane
