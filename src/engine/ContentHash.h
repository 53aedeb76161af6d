#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>

namespace sorvane {

// A 128-bit XXH3 digest of file contents.
struct ContentDigest {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    friend bool operator==(const ContentDigest& a, const ContentDigest& b) { return a.high == b.high && a.low == b.low; }
    // Orders by high, then low, so digests can be sorted or serve as std::map keys.
    friend bool operator<(const ContentDigest& a, const ContentDigest& b)
    {
        return std::tie(a.high, a.low) < std::tie(b.high, b.low);
    }
};

// XXH3-128 over data given in pieces.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void update(const void* data, std::size_t size);
    ContentDigest digest() const;
    // Starts again from nothing, keeping the state's memory: one hasher
    // serves many files.
    void reset();

    // The digest of data held whole in memory, with no state to allocate.
    static ContentDigest of(const void* data, std::size_t size);

private:
    // The owned XXH3 state, untyped so that this header needs no xxhash.h.
    void* state_;
};

}  // namespace sorvane
