/*
 * Turns the places that cleans reach into one byte for each entry of a size tree. mark() takes the
 * places in order: find() steps down from the tree's root one path component at a time, and
 * mark_place() spreads the category's number over what the place covers. A number once written to
 * an entry stays, so where two places overlap, the earlier one names the entry. key_of() turns the
 * byte back into the category's key.
 */
#include "CleanableMarker.h"

#include "WindowsPath.h"

#include <algorithm>

namespace sorvane {

namespace {

using Kind = SpaceMapTree::Kind;

bool same_name(const std::string& a, const std::string& b)
{
    return WindowsPath::ascii_lower(a) == WindowsPath::ascii_lower(b);
}

// `path` lies in `folder` (or is it): the rest of its components.
std::optional<std::vector<std::string>> components_below(const std::string& path, const std::string& folder)
{
    // Offsets found in the lowered copies are used on `path` itself, so lowering has to leave each
    // byte at its position. The parts keep their original case.
    const std::string p = WindowsPath::ascii_lower(path);
    std::string f = WindowsPath::ascii_lower(folder);
    if (!f.empty() && f.back() == '\\')
        f.pop_back();
    // The byte after the prefix must be a separator, or "C:\Temp2" would count as lying in
    // "C:\Temp".
    if (p.size() < f.size() || p.compare(0, f.size(), f) != 0 || (p.size() > f.size() && p[f.size()] != '\\'))
        return std::nullopt;
    std::vector<std::string> parts;
    // `at` stands on a separator or at the end. With "C:\Users\Me" below "C:\", f is "c:" and at
    // is 2: "Users" is 3 to 8, "Me" is 9 to 11, and the loop stops at 11.
    std::size_t at = f.size();
    while (at < path.size()) {
        const std::size_t start = at + 1;
        const std::size_t end = std::min(path.find('\\', start), path.size());
        // Doubled and trailing backslashes give empty parts, which are dropped.
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        at = end;
    }
    return parts;
}

DirEntry as_listed(const SpaceMapTree& tree, TreemapSource::Entry e)
{
    DirEntry entry;
    entry.name = tree.name(e);
    entry.type = EntryType::File;
    entry.stat_ok = true;
    entry.size = tree.logical_size(e);
    entry.mtime = tree.modified(e);
    return entry;
}

}  // namespace

std::optional<std::string> CleanableMarker::Marks::key_of(TreemapSource::Entry e) const
{
    // Bytes are one higher than the index in `keys`, as 0 stands for unmarked.
    if (e >= by_entry.size() || by_entry[e] == 0 || by_entry[e] > keys.size())
        return std::nullopt;
    return keys[by_entry[e] - 1];
}

CleanableMarker::Marks CleanableMarker::mark(const SpaceMapTree& tree,
                                             const std::vector<DiskCleaner::CleanedLocation>& places)
{
    Marks marks;
    marks.by_entry.assign(tree.entry_count(), 0);
    const std::string root_path = tree.path(tree.root());
    for (const DiskCleaner::CleanedLocation& place : places) {
        // Places with the same key share one number, so a category with several places appears in
        // `keys` once.
        auto key = std::find(marks.keys.begin(), marks.keys.end(), place.key);
        if (key == marks.keys.end()) {
            marks.keys.push_back(place.key);
            key = marks.keys.end() - 1;
        }
        const auto value = static_cast<std::uint8_t>(key - marks.keys.begin() + 1);
        // Where the place is not found in the tree, the question is turned round: a tree rooted at
        // "C:\Temp\a" lies inside the place "C:\Temp". That counts for the Tree reach alone, since
        // the other reaches do not go down into subfolders.
        if (auto at = find(tree, place.path)) {
            mark_place(tree, *at, place, value, marks.by_entry);
        } else if (place.reach == DiskCleaner::CleanedLocation::Reach::Tree &&
                   components_below(root_path, place.path)) {
            // The tree was built inside a place cleaned whole.
            mark_place(tree, tree.root(), place, value, marks.by_entry);
        }
    }
    return marks;
}

std::optional<TreemapSource::Entry> CleanableMarker::find(const SpaceMapTree& tree, const std::string& path)
{
    // No parts left means `path` is the root itself: the loop does not run and the root is
    // returned.
    const auto parts = components_below(path, tree.path(tree.root()));
    if (!parts)
        return std::nullopt;
    TreemapSource::Entry at = tree.root();
    for (const std::string& part : *parts) {
        // Only real folders are gone into: the clean would not follow a
        // link either, and what lies behind one is not in the tree.
        if (tree.kind(at) != Kind::Folder)
            return std::nullopt;
        std::optional<TreemapSource::Entry> next;
        const std::uint32_t n = tree.child_count(at);
        for (std::uint32_t i = 0; i < n && !next; ++i) {
            const TreemapSource::Entry c = tree.child(at, i);
            if (same_name(tree.name(c), part))
                next = c;
        }
        if (!next)
            return std::nullopt;
        at = *next;
    }
    return at;
}

void CleanableMarker::mark_place(const SpaceMapTree& tree, TreemapSource::Entry at,
                                 const DiskCleaner::CleanedLocation& place, std::uint8_t value,
                                 std::vector<std::uint8_t>& marks)
{
    using Reach = DiskCleaner::CleanedLocation::Reach;
    const auto takes = [&](TreemapSource::Entry e) {
        // A place without a rule of its own takes every file; other kinds are refused before the
        // rule is asked.
        return tree.kind(e) == Kind::File && (!place.takes || place.takes(as_listed(tree, e)));
    };
    const auto set = [&](TreemapSource::Entry e) {
        if (marks[e] == 0)  // the first category in table order names it
            marks[e] = value;
    };
    if (place.reach == Reach::Item) {
        if (takes(at))
            set(at);
        return;
    }
    if (tree.kind(at) != Kind::Folder)
        return;
    if (place.reach == Reach::Entries) {
        const std::uint32_t n = tree.child_count(at);
        for (std::uint32_t i = 0; i < n; ++i)
            if (takes(tree.child(at, i)))
                set(tree.child(at, i));
        return;
    }
    // A folder's own area counts only where the clean takes every file.
    std::vector<TreemapSource::Entry> stack{at};
    while (!stack.empty()) {
        const TreemapSource::Entry e = stack.back();
        stack.pop_back();
        if (tree.kind(e) == Kind::Folder) {
            // With a rule, some files may stay, so the folder is left unmarked, but its children
            // are still visited and judged one by one.
            if (!place.takes)
                set(e);
            const std::uint32_t n = tree.child_count(e);
            for (std::uint32_t i = 0; i < n; ++i)
                stack.push_back(tree.child(e, i));
        } else if (takes(e)) {
            set(e);
        }
    }
}

}  // namespace sorvane
