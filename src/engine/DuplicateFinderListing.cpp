// The first stage of the duplicate search: the files of its roots, walked,
// or for a whole drive read from the drive's own table of files.
#include "DuplicateFinder.h"

#include "CompactFileList.h"
#include "DirectoryWalk.h"
#include "VolumeListing.h"
#include "WindowsPath.h"

#include <algorithm>
#include <limits>

namespace sorvane {

namespace {

bool is_drive_root(const std::string& path)
{
    return path.size() == 3 && path[1] == ':' && path[2] == '\\' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Whether `inner` is `outer` or lies below it, as the strings go.
bool within(const std::string& inner, const std::string& outer)
{
    if (inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0)
        return false;
    return inner.size() == outer.size() || outer.back() == '\\' || inner[outer.size()] == '\\';
}

// Where each folder of a drive's table stands in the search, by its number:
// not looked at yet, on the way (a chain of folders that loops comes back
// to one), left out (excluded, below an excluded one, or not reaching the
// root), or its index in the list.
constexpr std::uint32_t kUnknown = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t kOnTheWay = kUnknown - 1;
constexpr std::uint32_t kLeftOut = kUnknown - 2;
constexpr std::uint32_t kNoEntry = kUnknown;

constexpr std::uint32_t kAttributeReadOnly = 0x00000001;  // FILE_ATTRIBUTE_READONLY

}  // namespace

void DuplicateFinder::walk_root(const std::string& root, CompactFileList& list)
{
    DirectoryWalk walk(platform_, true, DirectoryWalk::hardware_threads());
    walk.set_cancel_flag(options_.cancel_flag);
    walk.top_down(root, [&](DirectoryWalk::Directory& dir) {
        if (canceled())
            return false;
        dir.subdirs.erase(std::remove_if(dir.subdirs.begin(), dir.subdirs.end(),
                                         [&](const DirEntry& d) { return excluded(dir.path, d.name); }),
                          dir.subdirs.end());
        std::uint32_t folder = 0;
        bool folder_added = false;
        for (const DirEntry& file : dir.files) {
            // Reading a placeholder would download it: it is no candidate.
            if (!file.stat_ok || file.size < options_.min_size || file.content_remote)
                continue;
            if (!folder_added) {
                folder = list.add_folder(dir.path);
                folder_added = true;
            }
            list.add_file(folder, file.name, file.size, file.mtime, file.read_only,
                          file.identity_known ? &file.identity : nullptr);
        }
        return true;
    });
}

bool DuplicateFinder::list_drive_table(const std::string& drive, CompactFileList& list)
{
    const WholeDriveListing whole = platform_.list_whole_drive(drive, options_.cancel_flag);
    if (canceled())
        return true;
    if (options_.drive_listing)
        options_.drive_listing(DriveListing{drive, whole.table.has_value(), whole.walk_reason});
    if (!whole.table)
        return false;
    const VolumeListing& table = *whole.table;

    std::uint64_t top = table.root_id();
    for (std::size_t i = 0; i < table.size(); ++i)
        top = std::max(top, table.entry(i).id);
    // Each folder by its number: its entry (a folder has one name), and what
    // the search makes of it.
    std::vector<std::uint32_t> entry_of(static_cast<std::size_t>(top) + 1, kNoEntry);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const VolumeEntry e = table.entry(i);
        if (e.type == EntryType::Directory && entry_of[e.id] == kNoEntry)
            entry_of[e.id] = static_cast<std::uint32_t>(i);
    }
    std::vector<std::uint32_t> folder_of(entry_of.size(), kUnknown);
    folder_of[table.root_id()] = list.add_folder(WindowsPath::with_trailing_backslash(drive.substr(0, 2)));

    // The folder a file lies in, found up its chain to the first one known
    // and then named down again, each excluded one (and all below it) left
    // out as the walk would never enter it.
    std::vector<std::uint64_t> chain;
    const auto folder_for = [&](std::uint64_t id) {
        chain.clear();
        std::uint64_t at = id;
        while (at < folder_of.size() && folder_of[at] == kUnknown && entry_of[at] != kNoEntry) {
            folder_of[at] = kOnTheWay;
            chain.push_back(at);
            at = table.entry(entry_of[at]).parent;
        }
        std::uint32_t known = at < folder_of.size() && folder_of[at] != kUnknown && folder_of[at] != kOnTheWay
                                  ? folder_of[at]
                                  : kLeftOut;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (known != kLeftOut) {
                const VolumeEntry e = table.entry(entry_of[*it]);
                const std::string name(e.name);
                const std::string& parent = list.folder_path(known);
                known = excluded(parent, name) ? kLeftOut : list.add_folder(WindowsPath::join(parent, name));
            }
            folder_of[*it] = known;
        }
        return known;
    };

    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i % 4096 == 0 && canceled())
            return true;
        const VolumeEntry e = table.entry(i);
        // A cloud placeholder, told by its attributes, is never opened.
        if (e.type != EntryType::File || e.size < options_.min_size || e.content_remote)
            continue;
        const std::uint32_t folder = folder_for(e.parent);
        if (folder == kLeftOut)
            continue;
        list.add_file(folder, e.name, e.size, e.mtime, (e.attributes & kAttributeReadOnly) != 0, &e.identity);
    }
    return true;
}

bool DuplicateFinder::list_roots(const std::vector<std::string>& roots, CompactFileList& list)
{
    std::vector<std::string> listed;
    for (const std::string& root : roots) {
        if (canceled())
            return false;
        const auto info = platform_.file_info(root);
        if (!info || info->type != EntryType::Directory)
            continue;
        if (!is_drive_root(root) || !list_drive_table(root, list))
            walk_root(root, list);
        listed.push_back(root);
    }
    // Overlapping roots list a file twice under one name.
    for (std::size_t a = 0; a < listed.size(); ++a) {
        for (std::size_t b = 0; b < listed.size(); ++b) {
            if (a != b && within(listed[a], listed[b]))
                return true;
        }
    }
    return false;
}

}  // namespace sorvane
