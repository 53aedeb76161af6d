/*
 * Holds one tick per item of a shared, read-only store and adjusts a running count and byte total
 * on every change, so reading the totals needs no pass over the items.
 */
#include "ItemTicks.h"

namespace sorvane {

ItemTicks::ItemTicks(std::shared_ptr<const ScanItemStore> items) : items_(std::move(items))
{
    // Without a store the object stays empty, with size() 0.
    if (!items_)
        return;
    ticks_.assign(items_->size(), 1);
    ticked_count_ = ticks_.size();
    for (std::size_t i = 0; i < ticks_.size(); ++i)
        ticked_bytes_.add(items_->bytes(i));
}

void ItemTicks::set_ticked(std::size_t i, bool on)
{
    // Setting the same state again must not touch the totals; this also makes repeated indices
    // harmless in the overload below.
    if (ticked(i) == on)
        return;
    ticks_[i] = on ? 1 : 0;
    if (on) {
        ++ticked_count_;
        ticked_bytes_.add(items_->bytes(i));
    } else {
        --ticked_count_;
        ticked_bytes_.subtract(items_->bytes(i));
    }
}

void ItemTicks::set_ticked(const std::vector<std::uint32_t>& indices, bool on)
{
    for (const std::uint32_t i : indices)
        set_ticked(i, on);
}

std::vector<std::string> ItemTicks::unticked_paths() const
{
    std::vector<std::string> paths;
    // The exact number of paths: 1000 items with 997 ticked reserve 3.
    paths.reserve(ticks_.size() - ticked_count_);
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
        if (!ticks_[i])
            paths.push_back(items_->path(i));
    }
    return paths;
}

}  // namespace sorvane
