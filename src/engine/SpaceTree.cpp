/*
 * Keeps a folder tree in parallel arrays indexed by entry number, with a second set, indexed by
 * slot, for the figures that folder entries alone have. The tree is filled parent first, then
 * finish() counts each hard-linked file once, sums sizes and counts up to the root, and sorts each
 * folder's children by room taken. After that, remove() and remove_many() take entries out while
 * keeping the totals, the sort order and the partial marks of the folders above in step. Entry
 * numbers stay valid throughout: a removed entry is marked and leaves its parent's child list, but
 * its data stays in the arrays.
 */
#include "SpaceTree.h"

#include <algorithm>
#include <queue>

namespace sorvane {

namespace {

// Measured by capacity, not size, so room reserved but unused counts too. Memory that the elements
// themselves own is not included.
template <class V>
std::size_t bytes_of(const V& v)
{
    return v.capacity() * sizeof(typename V::value_type);
}

template <class V>
void shrink(V& v)
{
    v.shrink_to_fit();
}

bool is_folder_kind(SpaceTree::Kind kind)
{
    return kind == SpaceTree::Kind::Folder || kind == SpaceTree::Kind::UnreadableFolder;
}

}  // namespace

SpaceTree::SpaceTree(std::string root_path) : root_path_(std::move(root_path)) {}

// Names lie back to back, so an entry begins where the one before it ends: with "usrlog" and ends
// 3 and 6, entry 1 starts at 3 and is "log". The view points into names_, so adding entries or
// calling finish() can invalidate it.
std::string_view SpaceTree::name(Index i) const
{
    const std::size_t begin = i == 0 ? 0 : name_ends_[i - 1];
    return std::string_view(names_).substr(begin, name_ends_[i] - begin);
}

std::string SpaceTree::path(Index i) const
{
    if (i == root())
        return root_path_;
    // The walk goes from the entry up to the root, so the names are gathered in reverse and
    // written out from the back.
    std::vector<Index> chain;
    for (Index at = i; at != root(); at = parents_[at])
        chain.push_back(at);
    std::string out = root_path_;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // A drive root such as "C:\" already ends in a backslash, while a root such as "C:\Data"
        // needs one before the first name.
        if (out.empty() || out.back() != '\\')
            out += '\\';
        out += name(*it);
    }
    return out;
}

// The range points straight into order_, largest child first. It is empty until finish() has run,
// and a removal shifts entries within it, so it must not be held across one.
SpaceTree::Children SpaceTree::children(Index i) const
{
    const Index slot = slots_[i];
    if (slot == kNone)
        return Children(nullptr, nullptr);
    const Index* first = order_.data() + child_begin_[slot];
    return Children(first, first + child_count_[slot]);
}

std::uint64_t SpaceTree::files(Index i) const
{
    return slots_[i] == kNone ? 0 : files_[slots_[i]];
}

std::uint64_t SpaceTree::folders(Index i) const
{
    return slots_[i] == kNone ? 0 : folders_[slots_[i]];
}

std::optional<FileTime> SpaceTree::newest(Index i) const
{
    if (newest_[i] == kNoTime)
        return std::nullopt;
    return FileTime::from_windows_ticks(newest_[i]);
}

// Gives the name under which the file's room is counted, or kNone when the entry is itself that
// name or belongs to no group. The counted name is the front of its group, a rule that
// drop_link_names keeps up.
SpaceTree::Index SpaceTree::hard_link_of(Index i) const
{
    const auto it = link_group_of_.find(i);
    if (it == link_group_of_.end())
        return kNone;
    const std::vector<Index>& names = link_groups_[it->second];
    return names.front() == i ? kNone : names.front();
}

// Only the top entry of a removed subtree carries the mark, so an entry is gone when it or any
// folder above it is marked.
bool SpaceTree::removed(Index i) const
{
    for (Index at = i; at != kNone; at = parents_[at]) {
        if (state_[at] & kRemoved)
            return true;
    }
    return false;
}

std::size_t SpaceTree::memory_bytes() const
{
    // link_groups_ itself accounts for the inner vector objects; the loop adds the numbers each of
    // them holds.
    std::size_t groups = bytes_of(link_groups_);
    for (const auto& g : link_groups_)
        groups += bytes_of(g);
    // An unordered_map's node: the pair, the next pointer and the bucket's share.
    groups += link_group_of_.size() * (sizeof(std::pair<const Index, std::uint32_t>) + 2 * sizeof(void*));
    return names_.capacity() + bytes_of(name_ends_) + bytes_of(parents_) + bytes_of(logical_) +
           bytes_of(allocated_) + bytes_of(newest_) + bytes_of(state_) + bytes_of(slots_) + bytes_of(child_begin_) +
           bytes_of(child_count_) + bytes_of(files_) + bytes_of(folders_) + bytes_of(order_) +
           bytes_of(identities_) + groups;
}

// --- filling ---------------------------------------------------------------------

void SpaceTree::reserve(std::size_t entries, std::size_t name_bytes)
{
    names_.reserve(name_bytes);
    name_ends_.reserve(entries);
    parents_.reserve(entries);
    logical_.reserve(entries);
    allocated_.reserve(entries);
    newest_.reserve(entries);
    state_.reserve(entries);
    slots_.reserve(entries);
}

// The parent must already have been added and must be a folder kind: sum_up relies on each parent
// having the lower number, and both it and order_children use the parent's slot without checking.
// The root comes first, as entry 0, with kNone for its parent, which is where the walks upwards
// end.
SpaceTree::Index SpaceTree::add(Index parent, std::string_view name, Kind kind, std::uint64_t logical,
                                std::uint64_t allocated, std::optional<FileTime> mtime)
{
    const auto i = static_cast<Index>(parents_.size());
    names_.append(name.data(), name.size());
    name_ends_.push_back(static_cast<std::uint32_t>(names_.size()));
    parents_.push_back(parent);
    logical_.push_back(logical);
    allocated_.push_back(allocated);
    // A time no tick count holds (beyond the year 30828) is not known.
    newest_.push_back(mtime ? mtime->windows_ticks().value_or(kNoTime) : kNoTime);
    state_.push_back(static_cast<std::uint8_t>(kind));
    // Folders get a slot even when they turn out empty; other entries hold kNone there, which is
    // how the rest of the code tells that they have no children or counts.
    if (is_folder_kind(kind)) {
        slots_.push_back(static_cast<Index>(child_begin_.size()));
        child_begin_.push_back(0);
        child_count_.push_back(0);
        files_.push_back(0);
        folders_.push_back(0);
    } else {
        slots_.push_back(kNone);
    }
    if (kind == Kind::UnreadableFolder)
        mark_partial(i);
    return i;
}

void SpaceTree::set_kind(Index i, Kind kind)
{
    // The other flags that share the byte survive the change of kind. The slot is not touched, so
    // a change between a folder kind and another kind would leave the slot wrong.
    state_[i] = static_cast<std::uint8_t>((state_[i] & ~kKindMask) | static_cast<std::uint8_t>(kind));
    if (kind == Kind::UnreadableFolder)
        mark_partial(i);
}

// To be called once, after the last entry is added, because sums and child counts build on the
// values already there. The order matters: extra hard links must be zeroed before sizes are
// summed, and the sums must be final before children are sorted by them.
void SpaceTree::finish()
{
    count_hard_links_once();
    sum_up();
    order_children();
    shrink(names_);
    shrink(name_ends_);
    shrink(parents_);
    shrink(logical_);
    shrink(allocated_);
    shrink(newest_);
    shrink(state_);
    shrink(slots_);
    shrink(child_begin_);
    shrink(child_count_);
    shrink(files_);
    shrink(folders_);
}

void SpaceTree::count_hard_links_once()
{
    // Sorting brings the names of one file together, lowest entry number first, so the name that
    // keeps the size does not depend on the order in which the identities were recorded.
    std::sort(identities_.begin(), identities_.end(), [](const NameOfFile& a, const NameOfFile& b) {
        return a.identity < b.identity || (a.identity == b.identity && a.entry < b.entry);
    });
    for (std::size_t first = 0; first < identities_.size();) {
        std::size_t last = first + 1;
        while (last < identities_.size() && identities_[last].identity == identities_[first].identity)
            ++last;
        // A file with a single name needs no group. With names 4, 9 and 12 for one file, 4 keeps
        // its size and 9 and 12 become links of size zero.
        if (last - first > 1) {
            const auto group = static_cast<std::uint32_t>(link_groups_.size());
            std::vector<Index> names;
            for (std::size_t k = first; k < last; ++k) {
                const Index e = identities_[k].entry;
                names.push_back(e);
                link_group_of_.emplace(e, group);
                if (k == first)
                    continue;
                // The room is the counted name's; this name holds nothing more.
                set_kind(e, Kind::Link);
                logical_[e] = 0;
                allocated_[e] = 0;
            }
            link_groups_.push_back(std::move(names));
        }
        first = last;
    }
    // The groups now hold what is needed later, so the identities give their memory back.
    identities_.clear();
    identities_.shrink_to_fit();
}

// For a root holding folder D with two files, the files first make D's file count 2, then D adds
// those 2 files and 1 folder to the root. Links are not of kind File and so add nothing to the
// file count.
void SpaceTree::sum_up()
{
    // Each entry comes after its folder: from the last entry back, every
    // subtree is complete by the time it is added to its folder.
    for (std::size_t n = parents_.size(); n-- > 1;) {
        const auto i = static_cast<Index>(n);
        const Index p = parents_[i];
        const Index slot = slots_[p];
        logical_[p] += logical_[i];
        allocated_[p] += allocated_[i];
        newest_[p] = std::max(newest_[p], newest_[i]);
        if (state_[i] & kPartial)
            state_[p] |= kPartial;
        if (kind(i) == Kind::File)
            ++files_[slot];
        if (slots_[i] != kNone) {
            files_[slot] += files_[slots_[i]];
            folders_[slot] += 1 + folders_[slots_[i]];
        }
    }
}

// Larger allocated size first, then name, then entry number. The last step leaves no ties, so the
// sort, reposition() and tidy_children() all agree on one order.
bool SpaceTree::before(Index a, Index b) const
{
    if (allocated_[a] != allocated_[b])
        return allocated_[a] > allocated_[b];
    const std::string_view na = name(a), nb = name(b);
    if (na != nb)
        return na < nb;
    return a < b;
}

void SpaceTree::order_children()
{
    // Counts first, then gives each folder a run of order_ behind the previous one: child counts
    // 2, 0 and 3 give starts 0, 2 and 2 and a total of 5. The root, entry 0, is nobody's child and
    // is skipped.
    for (std::size_t i = 1; i < parents_.size(); ++i)
        ++child_count_[slots_[parents_[i]]];
    std::uint32_t next = 0;
    for (std::size_t slot = 0; slot < child_begin_.size(); ++slot) {
        child_begin_[slot] = next;
        next += child_count_[slot];
    }
    order_.assign(next, kNone);
    // How many places of each folder's run are already taken while the children are dropped in.
    std::vector<std::uint32_t> filled(child_begin_.size(), 0);
    for (std::size_t i = 1; i < parents_.size(); ++i) {
        const Index slot = slots_[parents_[i]];
        order_[child_begin_[slot] + filled[slot]++] = static_cast<Index>(i);
    }
    for (std::size_t slot = 0; slot < child_begin_.size(); ++slot) {
        Index* first = order_.data() + child_begin_[slot];
        std::sort(first, first + child_count_[slot], [this](Index a, Index b) { return before(a, b); });
    }
}

// --- removals ---------------------------------------------------------------------

void SpaceTree::remove(Index i)
{
    // An entry that is gone, or lies below one that is, has already been taken off the totals;
    // going on would subtract it twice.
    if (removed(i))
        return;
    state_[i] |= kRemoved;
    if (i == root()) {
        logical_[i] = 0;
        allocated_[i] = 0;
        if (slots_[i] != kNone)
            files_[slots_[i]] = folders_[slots_[i]] = 0;
        state_[i] &= static_cast<std::uint8_t>(~kPartial);
        return;
    }
    // A link counts as no file, since its file is counted under another name. A folder counts
    // itself besides the folders below it.
    const std::uint64_t files_gone = kind(i) == Kind::File ? 1 : files(i);
    const std::uint64_t folders_gone = slots_[i] != kNone ? 1 + folders(i) : 0;
    // The entry must leave the child list before recompute_partial reads that list. Its own sizes
    // stay in place, because hand_over_hard_links may still copy them to a surviving name.
    detach(i);
    carry_up(i, logical_[i], allocated_[i], files_gone, folders_gone, -1);
    recompute_partial(parents_[i]);
    if (!link_groups_.empty())
        hand_over_hard_links(i);
}

// Closes the gap and shortens the run by one. The starts of the other folders' runs do not move,
// so the freed place stays unused at the end.
void SpaceTree::detach(Index i)
{
    const Index slot = slots_[parents_[i]];
    Index* first = order_.data() + child_begin_[slot];
    Index* last = first + child_count_[slot];
    Index* at = std::find(first, last, i);
    if (at == last)
        return;
    std::copy(at + 1, last, at);
    --child_count_[slot];
}

// Applies the change to every folder above `from`, but not to `from` itself. Subtraction stops at
// zero, since the unsigned figures would otherwise wrap round.
void SpaceTree::carry_up(Index from, std::uint64_t logical, std::uint64_t allocated, std::uint64_t files,
                         std::uint64_t folders, int sign)
{
    for (Index a = parents_[from]; a != kNone; a = parents_[a]) {
        const Index slot = slots_[a];
        if (sign < 0) {
            logical_[a] -= std::min(logical_[a], logical);
            allocated_[a] -= std::min(allocated_[a], allocated);
            files_[slot] -= static_cast<std::uint32_t>(std::min<std::uint64_t>(files_[slot], files));
            folders_[slot] -= static_cast<std::uint32_t>(std::min<std::uint64_t>(folders_[slot], folders));
        } else {
            logical_[a] += logical;
            allocated_[a] += allocated;
            files_[slot] += static_cast<std::uint32_t>(files);
            folders_[slot] += static_cast<std::uint32_t>(folders);
        }
        // The folder's size has just changed, so its place among its own siblings may have too.
        reposition(a);
    }
}

// Moves one entry to its right place by swapping with its neighbours, which is enough because the
// other siblings are still in order. Going from 10 to 35 among 40, 30, 20, it passes 20 and 30 and
// stops behind 40.
void SpaceTree::reposition(Index i)
{
    const Index p = parents_[i];
    if (p == kNone)
        return;
    const Index slot = slots_[p];
    Index* first = order_.data() + child_begin_[slot];
    Index* last = first + child_count_[slot];
    Index* at = std::find(first, last, i);
    if (at == last)
        return;
    while (at != first && before(*at, *(at - 1))) {
        std::swap(*at, *(at - 1));
        --at;
    }
    while (at + 1 != last && before(*(at + 1), *at)) {
        std::swap(*at, *(at + 1));
        ++at;
    }
}

// A folder is partial when it is unreadable itself or has a partial child. Works upwards from
// `folder` and ends at the first level whose mark does not change.
void SpaceTree::recompute_partial(Index folder)
{
    for (Index a = folder; a != kNone; a = parents_[a]) {
        bool partial = kind(a) == Kind::UnreadableFolder;
        for (Index child : children(a))
            partial = partial || (state_[child] & kPartial);
        if (partial == ((state_[a] & kPartial) != 0))
            return;  // nothing above depends on anything else that changed
        state_[a] = static_cast<std::uint8_t>(partial ? (state_[a] | kPartial) : (state_[a] & ~kPartial));
    }
}

bool SpaceTree::inside(Index i, Index ancestor) const
{
    for (Index at = i; at != kNone; at = parents_[at]) {
        if (at == ancestor)
            return true;
    }
    return false;
}

void SpaceTree::hand_over_hard_links(Index removed_root)
{
    // A surviving name grows from zero to the file's full size, so it is put in its new place
    // among its siblings first, then its size and one file are added to the folders above, which
    // carry_up starts from its parent.
    drop_link_names([&](Index e) { return inside(e, removed_root); },
                    [&](Index next) {
                        reposition(next);
                        carry_up(next, logical_[next], allocated_[next], 1, 0, +1);
                    });
}

// Takes the names for which `gone` holds out of their groups. Where the counted name went and
// another survives, the survivor takes over kind and sizes, and `counted_again` is called so that
// the caller can bring the folders above up to date.
template <class Gone, class Then>
void SpaceTree::drop_link_names(const Gone& gone, const Then& counted_again)
{
    for (std::vector<Index>& names : link_groups_) {
        if (names.empty() || std::none_of(names.begin(), names.end(), gone))
            continue;
        const Index counted = names.front();
        const bool counted_gone = gone(counted);
        for (Index e : names) {
            if (gone(e))
                link_group_of_.erase(e);
        }
        // remove_if keeps the order of the survivors, so the new front is the one with the lowest
        // entry number.
        names.erase(std::remove_if(names.begin(), names.end(), gone), names.end());
        // If no name is left, the file's room is really freed; if the counted name stays, no size
        // moves.
        if (names.empty() || !counted_gone)
            continue;
        // The file's room stays on the disk under its next name.
        const Index next = names.front();
        set_kind(next, Kind::File);
        // The removed name still holds its figures, as removals leave an entry's own sizes alone,
        // except for the root's.
        logical_[next] = logical_[counted];
        allocated_[next] = allocated_[counted];
        counted_again(next);
        // A lone name is no longer a hard link to anything else. Its group is emptied rather than
        // erased, because link_group_of_ refers to groups by their position.
        if (names.size() == 1) {
            link_group_of_.erase(next);
            names.clear();
        }
    }
}

// --- many removals at once -----------------------------------------------------------

namespace {

// `value` changed by `delta`, never below nothing.
template <class T>
void change_by(T& value, std::int64_t delta)
{
    // Totals are unsigned, so a fall is capped at the value itself: 5 changed by -8 gives 0, not a
    // huge number.
    if (delta >= 0)
        value = static_cast<T>(value + static_cast<std::uint64_t>(delta));
    else
        value = static_cast<T>(value - std::min<std::uint64_t>(value, static_cast<std::uint64_t>(-delta)));
}

}  // namespace

// Ends with the same totals and order as calling remove() for each entry, but collects the changes
// per folder first, so that a folder above many removed entries is updated and reordered once.
void SpaceTree::remove_many(const std::vector<Index>& entries)
{
    std::vector<Index> tops = topmost_of(entries);
    if (tops.empty())
        return;
    // The list is sorted and the root has the lowest number, so it can only be at the front.
    if (tops.front() == root()) {
        remove(root());  // everything goes: there is nothing above to tell
        return;
    }
    // Each top's figures leave its folder; the folder's own changes go up
    // from there in apply_up_the_chains, once for all that went below it.
    Changes changes;
    for (const Index i : tops) {
        // This also enters every folder that loses a child into `changes`, even if the figures are
        // zero, so that tidy_children visits it and drops the child from its list.
        Change& c = changes[parents_[i]];
        c.logical -= static_cast<std::int64_t>(logical_[i]);
        c.allocated -= static_cast<std::int64_t>(allocated_[i]);
        c.files -= static_cast<std::int64_t>(kind(i) == Kind::File ? 1 : files(i));
        c.folders -= static_cast<std::int64_t>(slots_[i] != kNone ? 1 + folders(i) : 0);
        c.partial_may_change = c.partial_may_change || partial(i);
    }
    // The marks must be set before the hard links are handed over, since that step asks removed()
    // which names are gone.
    for (const Index i : tops)
        state_[i] |= kRemoved;
    if (!link_groups_.empty())
        hand_over_hard_links(changes);
    apply_up_the_chains(changes);
}

// Drops numbers out of range, entries already gone, duplicates, and entries below another in the
// list, whose sizes that one already includes. For 7, 3, 7 with 7 inside 3, only 3 is left. The
// result is sorted.
std::vector<SpaceTree::Index> SpaceTree::topmost_of(const std::vector<Index>& entries) const
{
    std::vector<Index> tops;
    tops.reserve(entries.size());
    for (const Index i : entries) {
        if (i < count() && !removed(i))
            tops.push_back(i);
    }
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    // Below another that goes: found by walking up to the root once each,
    // against the sorted list.
    const auto listed = [&tops](Index i) { return std::binary_search(tops.begin(), tops.end(), i); };
    std::vector<Index> out;
    out.reserve(tops.size());
    for (const Index i : tops) {
        bool below_another = false;
        for (Index a = parents_[i]; a != kNone && !below_another; a = parents_[a])
            below_another = listed(a);
        if (!below_another)
            out.push_back(i);
    }
    return out;
}

void SpaceTree::hand_over_hard_links(Changes& changes)
{
    // Every entry that went is marked, or lies below one that is.
    drop_link_names([this](Index e) { return removed(e); },
                    [&](Index next) {
                        // The name's size has changed, so it must be sorted anew among its
                        // siblings. Its growth joins the losses in the same map: if a 100 byte
                        // file goes from folder A and lives on in folder B, their common parent
                        // receives -100 and +100 and does not change.
                        state_[next] |= kMoved;
                        Change& c = changes[parents_[next]];
                        c.logical += static_cast<std::int64_t>(logical_[next]);
                        c.allocated += static_cast<std::int64_t>(allocated_[next]);
                        c.files += 1;
                    });
}

// Takes each changed folder once, applies its collected change and passes the same change on to
// its parent. By the time a folder is taken, everything below it has already reported.
void SpaceTree::apply_up_the_chains(Changes& changes)
{
    // A folder's number is higher than its parent's: the highest first is
    // every folder after all the folders below it.
    std::priority_queue<Index> next;
    for (const auto& [folder, change] : changes)
        next.push(folder);
    std::vector<Index> moved;
    while (!next.empty()) {
        const Index a = next.top();
        next.pop();
        // Nothing adds to this change any more: only folders with higher numbers could, and they
        // have all been taken.
        const Change c = changes[a];
        // Its children's figures are final by now: one pass puts them in order.
        tidy_children(a, moved);
        change_by(logical_[a], c.logical);
        change_by(allocated_[a], c.allocated);
        change_by(files_[slots_[a]], c.files);
        change_by(folders_[slots_[a]], c.folders);
        bool partial_changed = false;
        // Has to come after tidy_children, so that removed children no longer count towards the
        // mark.
        if (c.partial_may_change) {
            bool now = kind(a) == Kind::UnreadableFolder;
            for (Index child : children(a))
                now = now || (state_[child] & kPartial);
            partial_changed = now != partial(a);
            state_[a] = static_cast<std::uint8_t>(now ? (state_[a] | kPartial) : (state_[a] & ~kPartial));
        }
        const Index p = parents_[a];
        if (p == kNone)
            continue;
        // Siblings are ordered by allocated size and then by name, so a folder whose allocated
        // size did not change keeps its place. The parent is entered below, so its tidy_children
        // clears this mark.
        if (c.allocated != 0)
            state_[a] |= kMoved;
        // Queued only when newly entered, so that a parent shared by several changed folders is
        // taken once.
        const auto [up, added] = changes.try_emplace(p);
        if (added)
            next.push(p);
        up->second.logical += c.logical;
        up->second.allocated += c.allocated;
        up->second.files += c.files;
        up->second.folders += c.folders;
        up->second.partial_may_change = up->second.partial_may_change || partial_changed;
    }
}

// Drops the removed children from the folder's run and puts those marked kMoved back in order.
// `moved` is scratch space handed in by the caller, so its memory is reused from folder to folder.
void SpaceTree::tidy_children(Index folder, std::vector<Index>& moved)
{
    const Index slot = slots_[folder];
    Index* const first = order_.data() + child_begin_[slot];
    Index* const last = first + child_count_[slot];
    // Those that stay where they were keep their order among themselves:
    // only the moved need sorting, then the two runs are merged.
    moved.clear();
    Index* kept_end = first;
    for (Index* at = first; at != last; ++at) {
        const Index c = *at;
        if (state_[c] & kRemoved)
            continue;
        if (state_[c] & kMoved) {
            state_[c] &= static_cast<std::uint8_t>(~kMoved);
            moved.push_back(c);
            continue;
        }
        *kept_end++ = c;
    }
    std::sort(moved.begin(), moved.end(), [this](Index a, Index b) { return before(a, b); });
    // From the back, so that the kept ones are moved over before they are
    // written on.
    Index* out = kept_end + moved.size();
    // Kept and moved children together never exceed the old count, so the run can only shrink and
    // the merge fits in place.
    child_count_[slot] = static_cast<std::uint32_t>(out - first);
    Index* kept = kept_end;
    // With A 50, B removed, C grown to 60 and D 20, the kept run is A, D and C is moved: D goes to
    // the third place, A to the second, C to the first. Once no moved child is left, the remaining
    // kept ones already stand where they belong.
    for (std::size_t m = moved.size(); m > 0;) {
        if (kept != first && before(moved[m - 1], *(kept - 1)))
            *--out = *--kept;
        else
            *--out = moved[--m];
    }
}

}  // namespace sorvane
