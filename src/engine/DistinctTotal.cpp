#include "DistinctTotal.h"

namespace sorvane {

std::uint8_t& DistinctTotal::state(std::uint32_t file)
{
    if (file >= states_.size())
        states_.resize(static_cast<std::size_t>(file) + 1, kFree);
    return states_[file];
}

void DistinctTotal::keep(std::uint32_t file)
{
    std::uint8_t& s = state(file);
    if (s == kCounted)
        return;  // counted before it was kept: the caller keeps files first
    s = kKept;
}

bool DistinctTotal::add(std::uint32_t file, std::uint64_t bytes)
{
    std::uint8_t& s = state(file);
    if (s != kFree)
        return false;
    s = kCounted;
    ++count_;
    bytes_.add(bytes);
    return true;
}

}  // namespace sorvane
