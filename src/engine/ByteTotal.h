#pragma once

#include <cstdint>

namespace sorvane {

// A sum of file sizes that cannot wrap. Sizes are 64-bit, and so is what a
// volume can hold, but a sum of several is not: three sparse files of 8 EiB
// each already pass 2^64, and a wrapped total shows a small figure for a huge
// one. The sum is widened rather than saturated, so the figure stays exact:
// the low 64 bits plus a count of the carries out of them (a 128-bit value).
class ByteTotal {
public:
    void add(std::uint64_t bytes)
    {
        low_ += bytes;
        if (low_ < bytes)
            ++carries_;
    }

    void add(const ByteTotal& other)
    {
        add(other.low_);
        carries_ += other.carries_;
    }

    // Takes back bytes added earlier; the total never goes below zero.
    void subtract(std::uint64_t bytes)
    {
        if (low_ < bytes)
            --carries_;
        low_ -= bytes;
    }
    double mib() const;
    bool operator==(const ByteTotal& other) const { return low_ == other.low_ && carries_ == other.carries_; }

private:
    std::uint64_t low_ = 0;
    std::uint64_t carries_ = 0;
};

}  // namespace sorvane
