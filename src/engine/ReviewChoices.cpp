/*
 * Looks up the ticks stored for a category and gathers the unticked paths of all categories into
 * one list.
 */
#include "ReviewChoices.h"

namespace sorvane {

// Null means nothing is stored for the key. The pointer leads into ticks_, so clear() invalidates
// it.
const ItemTicks* ReviewChoices::find(const std::string& key) const
{
    const auto it = ticks_.find(key);
    return it == ticks_.end() ? nullptr : &it->second;
}

std::vector<std::string> ReviewChoices::exclusions() const
{
    std::vector<std::string> paths;
    for (const auto& [key, ticks] : ticks_) {
        std::vector<std::string> kept = ticks.unticked_paths();
        paths.insert(paths.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    }
    return paths;
}

}  // namespace sorvane
