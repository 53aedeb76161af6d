/*
 * Hashes bytes with XXH3-128, either in pieces through a heap state that the constructor allocates
 * and the destructor frees, or in one call that needs no state; the same bytes give the same
 * digest by both routes, however they are split.
 */
#include "ContentHash.h"

#include <new>
#include <xxhash.h>

namespace sorvane {

ContentHasher::ContentHasher() : state_(XXH3_createState())
{
    if (!state_)
        throw std::bad_alloc();
    XXH3_128bits_reset(static_cast<XXH3_state_t*>(state_));
}

ContentHasher::~ContentHasher()
{
    XXH3_freeState(static_cast<XXH3_state_t*>(state_));
}

void ContentHasher::update(const void* data, std::size_t size)
{
    XXH3_128bits_update(static_cast<XXH3_state_t*>(state_), data, size);
}

void ContentHasher::reset()
{
    XXH3_128bits_reset(static_cast<XXH3_state_t*>(state_));
}

ContentDigest ContentHasher::of(const void* data, std::size_t size)
{
    const XXH128_hash_t h = XXH3_128bits(data, size);
    return ContentDigest{h.high64, h.low64};
}

ContentDigest ContentHasher::digest() const
{
    // Reading the digest leaves the state unchanged, so more data may follow.
    const XXH128_hash_t h = XXH3_128bits_digest(static_cast<const XXH3_state_t*>(state_));
    return ContentDigest{h.high64, h.low64};
}

}  // namespace sorvane
