#pragma once

#include "ItemTicks.h"

#include <map>
#include <string>
#include <vector>

namespace sorvane {

// What the user unticked while looking through the last scan's items, per
// category key. It belongs to that scan: a new scan, another drive or a
// finished clean starts again from nothing unticked.
class ReviewChoices {
public:
    void set(const std::string& key, ItemTicks ticks) { ticks_[key] = std::move(ticks); }
    const ItemTicks* find(const std::string& key) const;
    void clear() { ticks_.clear(); }

    // The paths a clean must keep, each with everything below it: those of
    // every reviewed category, whichever are cleaned. Categories share
    // folders (the user's temporary folder is cleaned by two), so a file
    // kept in one review must be kept from all of them.
    std::vector<std::string> exclusions() const;

private:
    std::map<std::string, ItemTicks> ticks_;
};

}  // namespace sorvane
