/*
 * Builds a SpaceTree for one root, either from a listing of the whole drive or by walking folder
 * by folder. The drive's table is tried first where the chosen method and the path allow; when it
 * fails and the method does not insist on it, the reason is kept and the walk takes over. Both
 * ways add a parent before its children, as a child needs its parent's index, and note the
 * identities of files that may have several names. finish() comes last: it counts such files once,
 * sums the figures and orders the children. Cancellation and too many entries give an error, never
 * a half-filled tree.
 */
#include "SpaceTreeBuilder.h"

#include "DirectoryWalk.h"
#include "RemoteContent.h"
#include "VolumeListing.h"
#include "VolumeListingChildren.h"
#include "WindowsPath.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sorvane {

namespace {

using Index = SpaceTree::Index;
using Kind = SpaceTree::Kind;

// Progress is told this often: often enough for a moving figure, rarely
// enough to cost nothing next to the listing.
constexpr std::uint64_t kProgressEvery = 4096;

SysError build_error(const std::string& path, const std::string& message)
{
    SysError e;
    e.path = path;
    e.message = message;
    return e;
}

// Exactly three characters: "C:\" passes, "C:" and "C:\Users" do not. The first character is not
// examined.
bool is_drive_root(const std::string& path)
{
    return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

std::string root_name(const std::string& root)
{
    return is_drive_root(root) ? root : WindowsPath::file_name(root);
}

// The mount point test comes first, so an entry that is both a link and a mount point is kept as
// MountPoint.
Kind leaf_kind(const DirEntry& e)
{
    if (e.mount_point)
        return Kind::MountPoint;
    return e.type == EntryType::Link ? Kind::Link : Kind::Other;
}

Kind table_kind(EntryType type)
{
    switch (type) {
    case EntryType::File: return Kind::File;
    case EntryType::Directory: return Kind::Folder;
    case EntryType::Link: return Kind::Link;
    default: return Kind::Other;
    }
}

// The room a file of the drive's table takes here: what its clusters hold,
// and of a file whose content is elsewhere no more than its length.
std::uint64_t table_allocated(const VolumeEntry& e)
{
    return e.content_remote ? remote_bytes_here(e.attributes, e.allocated, e.size) : e.allocated;
}

}  // namespace

SpaceTreeBuilder::SpaceTreeBuilder(PlatformServices& platform) : platform_(platform) {}

// Without a progress callback this does nothing, so callers need not check for one.
void SpaceTreeBuilder::tell(const Progress& progress) const
{
    if (progress_)
        progress_(progress);
}

Result<SpaceTree> SpaceTreeBuilder::build(const std::string& root)
{
    // Reset on each call, so that a second build does not report the method or the reason of the
    // one before.
    used_ = Method::Walk;
    walk_reason_.clear();
    const auto top = platform_.file_info(root);
    if (!top)
        return top.error();
    if (top->type == EntryType::Link)
        return build_error(root, "it is a link, which is never followed");
    if (method_ != Method::Walk && root.size() >= 3 && WindowsPath::is_absolute(root)) {
        // The table covers the drive, not the folder: for "C:\Users\me" the drive asked for is
        // "C:\", and build_from_table finds its way down from there.
        WholeDriveListing whole = platform_.list_whole_drive(root.substr(0, 3), cancel_);
        // Tested before the table is looked at, so that a cancelled listing is not taken for a
        // failed one and answered with a walk.
        if (canceled())
            return build_error(root, "the build was cancelled");
        if (whole.table) {
            auto built = build_from_table(root, *whole.table);
            // An error is returned as it is when the caller insisted on the table or cancelled;
            // any other error becomes the reason for walking instead.
            if (built || method_ == Method::Table || canceled()) {
                used_ = Method::Table;
                return built;
            }
            whole.walk_reason = built.error().message;
        }
        walk_reason_ = whole.walk_reason;
        if (method_ == Method::Table)
            return build_error(root, "the drive's table cannot be read: " + walk_reason_);
    }
    return build_by_walk(root, *top);
}

Result<SpaceTree> SpaceTreeBuilder::build_by_walk(const std::string& root, const FileInfo& top)
{
    SpaceTree tree(root);
    // The root's own room is asked of it once; everything below comes with
    // the listings.
    const auto own = platform_.bytes_on_disk(root);
    const std::uint64_t own_bytes = own ? *own : 0;
    if (top.type != EntryType::Directory) {
        const Kind kind = top.type == EntryType::File ? Kind::File : Kind::Other;
        const bool file = kind == Kind::File;
        tree.add(SpaceTree::kNone, root_name(root), kind, file ? top.size : 0, file ? own_bytes : 0, top.mtime);
        // The file's length is known but not its room on disk, so the 0 given for it is only a
        // lower bound.
        if (file && !own)
            tree.mark_partial(0);
        tree.finish();
        return tree;
    }
    tree.add(SpaceTree::kNone, root_name(root), Kind::Folder, 0, own_bytes, top.mtime);

    // Each folder the walk will visit, by the path it will come with.
    std::unordered_map<std::string, Index> pending{{root, SpaceTree::root()}};
    Progress progress;
    std::uint64_t name_bytes = root_name(root).size();
    bool too_many = false;
    // Adds one entry unless a limit is reached. The name bytes are held to 32 bits because the
    // tree stores where each name ends as a 32-bit offset. Nullopt makes the visitor stop the
    // walk, and too_many lets the code after it tell this stop from a cancellation.
    const auto add = [&](Index parent, const DirEntry& e, Kind kind, std::uint64_t logical,
                         std::uint64_t allocated) -> std::optional<Index> {
        name_bytes += e.name.size();
        if (tree.count() >= kMaxEntries || name_bytes > UINT32_MAX) {
            too_many = true;
            return std::nullopt;
        }
        // Every name of a hard-linked file adds its bytes here, so the progress figure can exceed
        // the finished tree's total, where finish() counts the file once.
        progress.bytes += allocated;
        ++progress.entries;
        return tree.add(parent, e.name, kind, logical, allocated,
                        e.stat_ok ? std::optional<FileTime>(e.mtime) : std::nullopt);
    };

    DirectoryWalk walk(platform_, true, DirectoryWalk::hardware_threads());
    walk.set_cancel_flag(cancel_);
    walk.set_unreadable_sink([&](const std::string& path, const SysError&) {
        const auto it = pending.find(path);
        if (it == pending.end())
            return;
        // The folder was added as a Folder when its parent was listed; only now is it known that
        // its contents cannot be read.
        tree.set_kind(it->second, Kind::UnreadableFolder);
        pending.erase(it);
    });
    std::uint64_t told_at = 0;
    walk.top_down(root, [&](DirectoryWalk::Directory& dir) {
        const auto it = pending.find(dir.path);
        if (it == pending.end())
            return true;
        const Index at = it->second;
        pending.erase(it);
        for (const DirEntry& sub : dir.subdirs) {
            const auto i = add(at, sub, Kind::Folder, 0, sub.stat_ok ? sub.allocated : 0);
            if (!i)
                return false;
            // The key must be spelled exactly as the walk will spell dir.path, since a folder not
            // found in pending is passed over with its contents.
            pending.emplace(WindowsPath::join(dir.path, sub.name), *i);
        }
        for (const DirEntry& file : dir.files) {
            const auto i = add(at, file, Kind::File, file.stat_ok ? file.size : 0, file.stat_ok ? file.allocated : 0);
            if (!i)
                return false;
            if (!file.stat_ok)
                tree.mark_partial(*i);  // its size is unknown: what holds it is a lower bound
            // A file with one name needs no looking for others; where the
            // listing cannot tell (0), it may have more.
            else if (file.identity_known && file.links != 1)
                tree.note_identity(*i, file.identity);
        }
        for (const DirEntry& other : dir.others) {
            if (!add(at, other, leaf_kind(other), 0, 0))
                return false;
        }
        // Looked at once a folder, not once an entry: after 4,000 entries nothing is told, after
        // 4,100 it is, and next at 8,196 or later. One folder of 10,000 files gives a single
        // report.
        if (progress.entries - told_at >= kProgressEvery) {
            told_at = progress.entries;
            progress.folder = dir.path;
            tell(progress);
        }
        return !canceled();
    });
    if (canceled())
        return build_error(root, "the build was cancelled");
    if (too_many)
        return build_error(root, "too many entries to keep: more than " + std::to_string(kMaxEntries));
    progress.folder = root;
    tell(progress);
    tree.finish();
    return tree;
}

Result<SpaceTree> SpaceTreeBuilder::build_from_table(const std::string& root, const VolumeListing& table)
{
    const VolumeListingChildren folders(table);
    // Down from the drive's root, name by name, to the folder asked for: the
    // caller gave the names as they are on disk.
    std::uint64_t folder = table.root_id();
    // Stays empty for a drive root, where there are no names to follow.
    std::optional<std::size_t> top_entry;
    const std::string below = root.size() > 3 ? root.substr(3) : std::string();
    for (std::size_t begin = 0; begin < below.size();) {
        std::size_t end = below.find('\\', begin);
        if (end == std::string::npos)
            end = below.size();
        const std::string_view name = std::string_view(below).substr(begin, end - begin);
        top_entry = folders.find(folder, name);
        if (!top_entry)
            return build_error(root, "the drive's table does not hold it");
        const VolumeEntry e = table.entry(*top_entry);
        // Only the last name may be something other than a folder: in "C:\a\b", a must be one.
        if (end < below.size() && e.type != EntryType::Directory)
            return build_error(root, "the drive's table does not hold it");
        folder = e.id;
        begin = end + 1;
    }

    SpaceTree tree(root);
    tree.reserve(table.size() + 1, table.size() * 16);
    if (top_entry) {
        const VolumeEntry e = table.entry(*top_entry);
        const Kind kind = table_kind(e.type);
        tree.add(SpaceTree::kNone, root_name(root), kind, e.size, table_allocated(e), e.mtime);
        if (kind != Kind::Folder) {
            tree.finish();
            return tree;
        }
    } else {
        // No entry was looked up for the drive's root, so it starts with no room and no time of
        // its own.
        tree.add(SpaceTree::kNone, root_name(root), Kind::Folder, 0, 0, std::nullopt);
    }

    // Which files have more than one name: only those need looking for the
    // others. Numbered by the entries themselves, so sized by the table.
    std::uint64_t top_id = table.root_id();
    // Ids index the arrays below, so their length follows the highest id and not the number of
    // entries: a highest id of 1,000 needs 1,001 places. Starting from the root's id keeps that
    // one in range too.
    for (std::size_t i = 0; i < table.size(); ++i)
        top_id = std::max(top_id, table.entry(i).id);
    std::vector<std::uint8_t> names_of(static_cast<std::size_t>(top_id) + 1, 0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VolumeEntry e = table.entry(i);
        // Stops at 2, which is enough to know of a second name and keeps the byte from wrapping.
        // The whole drive is counted, names outside the root included.
        if (e.type == EntryType::File && names_of[e.id] < 2)
            ++names_of[e.id];
    }
    // Each folder once: a table whose folders lead round in a circle must not
    // make the build go round with them.
    std::vector<bool> entered(names_of.size(), false);
    // The starting folder counts as entered, so a way back to it from below becomes a Link.
    entered[folder] = true;
    Progress progress;
    std::uint64_t told_at = 0;
    std::vector<std::pair<std::uint64_t, Index>> pending{{folder, SpaceTree::root()}};
    while (!pending.empty()) {
        if (canceled())
            return build_error(root, "the build was cancelled");
        // Taken from the back, so the latest folder found is opened first. Each pair ties the
        // table's id to the index the folder already has in the tree.
        const auto [id, at] = pending.back();
        pending.pop_back();
        for (std::uint32_t i : folders.of(id)) {
            const VolumeEntry e = table.entry(i);
            Kind kind = table_kind(e.type);
            if (kind == Kind::Folder) {
                if (entered[e.id])
                    kind = Kind::Link;  // met before: another way into a folder already counted
                entered[e.id] = true;
            }
            const bool file = kind == Kind::File;
            // A folder keeps the room of its own listing, while a repeated folder, now a Link,
            // brings none and is not queued again.
            const std::uint64_t allocated = kind == Kind::Link || kind == Kind::Other ? 0 : table_allocated(e);
            if (tree.count() >= kMaxEntries)
                return build_error(root, "too many entries to keep: more than " + std::to_string(kMaxEntries));
            const Index child = tree.add(at, e.name, kind, file ? e.size : 0, allocated, e.mtime);
            ++progress.entries;
            progress.bytes += allocated;
            if (file && names_of[e.id] > 1)
                tree.note_identity(child, e.identity);
            if (kind == Kind::Folder)
                pending.emplace_back(e.id, child);
        }
        if (progress.entries - told_at >= kProgressEvery) {
            told_at = progress.entries;
            progress.folder = tree.path(at);
            tell(progress);
        }
    }
    progress.folder = root;
    tell(progress);
    tree.finish();
    return tree;
}

}  // namespace sorvane
