#pragma once

#include "ByteTotal.h"
#include "ScanItemStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sorvane {

// Which items of one category's scan the user keeps ticked for the clean.
// Every item starts ticked; the totals follow each change, so that a window
// can show them at once for a million items.
class ItemTicks {
public:
    ItemTicks() = default;
    explicit ItemTicks(std::shared_ptr<const ScanItemStore> items);

    const ScanItemStore* items() const { return items_.get(); }
    std::size_t size() const { return ticks_.size(); }

    bool ticked(std::size_t i) const { return ticks_[i] != 0; }
    void set_ticked(std::size_t i, bool on);
    // The same for many items at once (the rows a filter left, say).
    void set_ticked(const std::vector<std::uint32_t>& indices, bool on);

    std::size_t ticked_count() const { return ticked_count_; }
    const ByteTotal& ticked_bytes() const { return ticked_bytes_; }
    bool all_ticked() const { return ticked_count_ == ticks_.size(); }
    // The paths of the items the user unticked: the clean keeps each of
    // them and everything below it.
    std::vector<std::string> unticked_paths() const;

private:
    std::shared_ptr<const ScanItemStore> items_;
    std::vector<std::uint8_t> ticks_;
    std::size_t ticked_count_ = 0;
    ByteTotal ticked_bytes_;
};

}  // namespace sorvane
