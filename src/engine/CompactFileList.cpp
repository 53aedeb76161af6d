/*
 * Holds a long list of files in little memory: folder paths are stored once, names lie end to end
 * in one string, and each entry refers to both by number. Full paths are put together on request.
 * Folders are added first, then their files; the list can afterwards be narrowed to files that
 * share a size, or to chosen entries. Both narrowings rebuild the name string and change the
 * offsets, so an entry copied out or an index noted before one must not be used after it.
 */
#include "CompactFileList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace sorvane {

namespace {

// The order files were listed in: folders are numbered as they come and the
// names of one folder follow each other in the arena.
bool listed_before(const CompactFileList::File& a, const CompactFileList::File& b)
{
    // Compares the folder number and the offset of the name, not any text, so it is cheap and
    // gives two entries of the same path an order.
    return std::tie(a.folder, a.name) < std::tie(b.folder, b.name);
}

}  // namespace

std::uint32_t CompactFileList::add_folder(std::string path)
{
    if (folders_.size() >= std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many folders to compare their files");
    folders_.push_back(std::move(path));
    // Grows in step with folders_, as one number indexes both. The volume stays unset until a file
    // with a usable identity arrives.
    folder_volumes_.emplace_back();
    return static_cast<std::uint32_t>(folders_.size() - 1);
}

void CompactFileList::add_file(std::uint32_t folder, std::string_view name, std::uint64_t size, FileTime mtime,
                               bool read_only, const FileIdentity* identity)
{
    // No file system gives longer names (255 UTF-16 units are at most 765
    // bytes of UTF-8); an arena of 4 GiB of names is some 300 million files.
    if (name.size() > std::numeric_limits<std::uint16_t>::max() ||
        names_.size() + name.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many file names to compare their files");
    File f;
    f.size = size;
    f.mtime_seconds = mtime.seconds;
    f.mtime_nanoseconds = mtime.nanoseconds;
    f.folder = folder;
    // The offset is the arena's length before the name is appended below; the check above
    // guarantees that it fits 32 bits.
    f.name = static_cast<std::uint32_t>(names_.size());
    f.name_length = static_cast<std::uint16_t>(name.size());
    f.read_only = read_only;
    // An entry has room for the low half of an id, and the volume is kept per folder. If a
    // folder's first identity is on volume 7, a later file on volume 9 is not marked identified,
    // rather than given the wrong volume.
    if (identity && identity->id_high == 0) {
        std::optional<std::uint64_t>& volume = folder_volumes_[folder];
        if (!volume)
            volume = identity->volume;
        if (*volume == identity->volume) {
            f.identified = true;
            f.file_id = identity->id_low;
        }
    }
    names_.append(name.data(), name.size());
    files_.push_back(f);
}

// Replaces what `out` held, so that a loop can reuse one buffer. "C:\" and "a.txt" give
// "C:\a.txt"; "C:\Docs" gets the missing backslash.
void CompactFileList::path(const File& f, std::string& out) const
{
    const std::string& dir = folders_[f.folder];
    out.assign(dir);
    if (out.empty() || out.back() != '\\')
        out += '\\';
    out.append(names_, f.name, f.name_length);
}

std::string CompactFileList::path(const File& f) const
{
    std::string out;
    path(f, out);
    return out;
}

std::optional<FileIdentity> CompactFileList::identity(const File& f) const
{
    if (!f.identified)
        return std::nullopt;
    FileIdentity id;
    // The volume is sure to be set here, because add_file() marks an entry identified after
    // storing it.
    id.volume = *folder_volumes_[f.folder];
    id.id_low = f.file_id;
    return id;
}

// Orders by the full path without building either string. Comparing folders and then names would
// differ: "C:\a" sorts before "C:\a b", yet "C:\a\z" comes after "C:\a b\c", as a blank is less
// than a backslash.
bool CompactFileList::path_less(const File& a, const File& b) const
{
    // Each path is its folder, a backslash unless the folder ends in one
    // (a drive root), and its name: compared as one string of bytes.
    struct Joined {
        std::string_view parts[3];
        std::size_t part = 0, at = 0;
        bool next(unsigned char& c)
        {
            // A loop rather than one test, because the separator part may be empty and has to be
            // passed over as well.
            while (part < 3 && at >= parts[part].size()) {
                ++part;
                at = 0;
            }
            if (part == 3)
                return false;
            // Unsigned, so that bytes of non-ASCII names sort after ASCII ones whatever the sign
            // of char.
            c = static_cast<unsigned char>(parts[part][at++]);
            return true;
        }
    };
    const auto joined = [this](const File& f) {
        const std::string& dir = folders_[f.folder];
        const bool slash = dir.empty() || dir.back() != '\\';
        return Joined{{dir, slash ? std::string_view("\\") : std::string_view(), name(f)}};
    };
    Joined x = joined(a), y = joined(b);
    for (;;) {
        unsigned char cx = 0, cy = 0;
        const bool more_x = x.next(cx), more_y = y.next(cy);
        // A path that is the beginning of the other is the lesser; two equal paths give false, as
        // a sort's comparison must.
        if (!more_x || !more_y)
            return !more_x && more_y;
        if (cx != cy)
            return cx < cy;
    }
}

bool CompactFileList::same_path(const File& a, const File& b) const
{
    // Equal folder numbers settle it without reading the paths; different numbers may still stand
    // for the same text.
    return name(a) == name(b) && (a.folder == b.folder || folders_[a.folder] == folders_[b.folder]);
}

FileInfo CompactFileList::info(const File& f) const
{
    FileInfo info;
    info.type = EntryType::File;
    info.size = f.size;
    info.mtime = FileTime{f.mtime_seconds, f.mtime_nanoseconds};
    info.read_only = f.read_only;
    return info;
}

// Drops files whose size no other file has. Returns how many distinct files there were before
// that: sizes 5, 5, 7, 9, 9 leave four entries and return 5. Passing false skips the costly sort
// by path and is right when no path was listed twice.
std::size_t CompactFileList::keep_shared_sizes(bool paths_may_repeat)
{
    if (paths_may_repeat) {
        // One path listed twice lies in two folders of the same path: in
        // size and path order its entries meet, and the later one goes.
        std::sort(files_.begin(), files_.end(), [this](const File& a, const File& b) {
            if (a.size != b.size)
                return a.size < b.size;
            const int by_folder = folders_[a.folder].compare(folders_[b.folder]);
            if (by_folder != 0)
                return by_folder < 0;
            const int by_name = name(a).compare(name(b));
            // The tie is broken by listing order because std::unique keeps the first of a run,
            // here the entry listed earliest.
            return by_name != 0 ? by_name < 0 : listed_before(a, b);
        });
        files_.erase(std::unique(files_.begin(), files_.end(),
                                 [this](const File& a, const File& b) { return a.size == b.size && same_path(a, b); }),
                     files_.end());
    }
    const std::size_t listed = files_.size();
    // Groups equal sizes side by side for the pass below and brings each group back into listing
    // order.
    std::sort(files_.begin(), files_.end(), [](const File& a, const File& b) {
        return a.size != b.size ? a.size < b.size : listed_before(a, b);
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < files_.size();) {
        std::size_t end = i + 1;
        while (end < files_.size() && files_[end].size == files_[i].size)
            ++end;
        if (end - i >= 2) {
            // Copying within the list is sound since `kept` never gets ahead of `k`: no entry is
            // overwritten before it was read.
            for (std::size_t k = i; k < end; ++k)
                files_[kept++] = files_[k];
        }
        i = end;
    }
    files_.resize(kept);
    files_.shrink_to_fit();
    compact_names();
    return listed;
}

// The indices refer to the list as it stands now and must be within it; the entries end up in the
// order of the indices.
void CompactFileList::keep_only(const std::vector<std::uint32_t>& indices)
{
    std::deque<File> kept;
    for (const std::uint32_t i : indices)
        kept.push_back(files_[i]);
    files_.swap(kept);
    // After the swap `kept` holds the old entries. They are freed here, before compact_names()
    // needs memory for a second arena.
    std::deque<File>().swap(kept);
    compact_names();
}

void CompactFileList::compact_names()
{
    // The names that stay keep their order in the arena, and with it the
    // order of listing (see listed_before).
    std::vector<std::uint32_t> by_name(files_.size());
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        by_name[i] = static_cast<std::uint32_t>(i);
        bytes += files_[i].name_length;
    }
    // Sorting indices by offset leaves the order of files_ itself untouched.
    std::sort(by_name.begin(), by_name.end(),
              [this](std::uint32_t a, std::uint32_t b) { return files_[a].name < files_[b].name; });
    std::string kept;
    kept.reserve(bytes);
    for (const std::uint32_t i : by_name) {
        File& f = files_[i];
        const std::uint32_t at = static_cast<std::uint32_t>(kept.size());
        kept.append(names_, f.name, f.name_length);
        // The old offset was needed to copy the name, so it is replaced last. With names at 0, 5
        // and 7 and the middle one gone, the third moves from 7 to 5.
        f.name = at;
    }
    names_.swap(kept);
}

}  // namespace sorvane
