#include "SpaceMapFigures.h"

namespace sorvane {

SpaceMapFigures SpaceMapFigures::count(const SpaceMapTree& tree, const std::vector<std::uint8_t>& groups,
                                       const std::vector<std::uint8_t>* cleanable)
{
    SpaceMapFigures f;
    f.counts_cleanable_ = cleanable != nullptr;
    f.slot_.assign(tree.entry_count(), kNoSlot);
    // Depth first from the root, so that a removed entry (no longer anyone's
    // child) counts nowhere; a folder's sums go to its parent once all its
    // children are in.
    struct Visit {
        TreemapSource::Entry entry;
        std::uint32_t next_child;
    };
    std::vector<Visit> stack{{tree.root(), 0}};
    f.slot_[tree.root()] = 0;
    f.sums_.emplace_back();
    while (!stack.empty()) {
        Visit& v = stack.back();
        const TreemapSource::Entry e = v.entry;
        if (v.next_child < tree.child_count(e)) {
            const TreemapSource::Entry c = tree.child(e, v.next_child++);
            if (tree.child_count(c) > 0) {
                f.slot_[c] = static_cast<std::uint32_t>(f.sums_.size());
                f.sums_.emplace_back();
                stack.push_back({c, 0});
                continue;
            }
            const std::uint8_t group = c < groups.size() ? groups[c] : std::uint8_t{FileTypeGroups::Folder};
            if (group >= FileTypeGroups::kFileGroups)
                continue;  // a link, a mount point, an empty folder: nothing in it
            Sums& here = f.sums_[f.slot_[e]];
            const std::uint64_t bytes = tree.size(c);
            here.group_bytes[group] += bytes;
            if (cleanable && c < cleanable->size() && (*cleanable)[c] != 0)
                here.cleanable_bytes += bytes;
            continue;
        }
        stack.pop_back();
        if (!stack.empty()) {
            const Sums& done = f.sums_[f.slot_[e]];
            Sums& up = f.sums_[f.slot_[stack.back().entry]];
            for (std::size_t g = 0; g < done.group_bytes.size(); ++g)
                up.group_bytes[g] += done.group_bytes[g];
            up.cleanable_bytes += done.cleanable_bytes;
        }
    }
    return f;
}

std::optional<SpaceMapFigures::Sums> SpaceMapFigures::of(TreemapSource::Entry entry) const
{
    if (entry >= slot_.size() || slot_[entry] == kNoSlot)
        return std::nullopt;
    return sums_[slot_[entry]];
}

}  // namespace sorvane
