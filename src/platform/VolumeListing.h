#pragma once

#include "FileTime.h"
#include "PlatformServices.h"
#include "ReadableFile.h"
#include "RemoteContent.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// One name of one file on a drive, as a whole-drive listing gives it. Files
// and folders are numbered by the drive itself; an entry names its folder by
// that number, so a tree is built from the flat listing alone. Hard links are
// several entries with the same id.
struct VolumeEntry {
    std::uint64_t id = 0;       // the file's number on its drive
    std::uint64_t parent = 0;   // the number of the folder this name lies in
    std::string_view name;      // UTF-8 (unpaired UTF-16 units in their generalised form)
    EntryType type = EntryType::File;
    std::uint64_t size = 0;       // logical bytes of the main stream; 0 for a folder
    std::uint64_t allocated = 0;  // bytes held on disk by all its streams (a folder: its index)
    FileTime mtime;               // last modification
    std::uint32_t attributes = 0; // Windows FILE_ATTRIBUTE_* bits
    FileIdentity identity;        // the same value open_for_reading() reports for it
    // Its content is (partly) elsewhere, as the attributes say (see
    // RemoteContent.h): a cloud placeholder, an offline file. Never to be
    // opened; `allocated` is what of it lies here.
    bool content_remote = false;
};

// A whole drive in flat arrays: one slot per entry in each array and all
// names in one arena, in the order the entries were added, so that a
// million entries take well under 64 bytes each. The drive's root is not an
// entry; root_id() is the number its top-level entries name as their folder.
class VolumeListing {
public:
    // Windows' FILETIME: 100 ns steps since 1601-01-01 UTC.
    using Ticks = std::int64_t;

    VolumeListing(std::uint64_t root_id, std::uint64_t volume_id, bool identity_has_sequence);

    std::size_t size() const { return ids_.size(); }
    bool empty() const { return ids_.empty(); }
    std::uint64_t root_id() const { return root_id_; }
    VolumeEntry entry(std::size_t i) const;
    std::string_view name(std::size_t i) const;

    // --- filling ---------------------------------------------------------------
    void reserve(std::size_t entries, std::size_t name_bytes);
    // The arena the next entry's name is appended to before add() takes it;
    // a name given up is cut off again with drop_pending_name().
    std::string& names() { return names_; }
    void drop_pending_name() { names_.resize(name_ends_.empty() ? 0 : name_ends_.back()); }
    std::size_t pending_name_size() const { return names_.size() - (name_ends_.empty() ? 0 : name_ends_.back()); }
    // Adds an entry named by what was appended to names() since the last one.
    // The numbers must fit in 32 bits (callers check: see kMaxId).
    void add(std::uint64_t id, std::uint16_t sequence, std::uint64_t parent, EntryType type, std::uint64_t size,
             std::uint64_t allocated, Ticks mtime, std::uint32_t attributes);

    static constexpr std::uint64_t kMaxId = UINT32_MAX;
    // Names longer than the arena can index are refused by the filler.
    static constexpr std::size_t kMaxNameBytes = UINT32_MAX;

    // Bytes held by the arrays and the arena (their capacities).
    std::size_t memory_bytes() const;

    static FileTime to_file_time(Ticks ticks);

private:
    std::uint64_t root_id_;
    std::uint64_t volume_id_;
    bool identity_has_sequence_;
    std::vector<std::uint32_t> ids_;
    std::vector<std::uint16_t> sequences_;
    std::vector<std::uint32_t> parents_;
    std::vector<std::uint8_t> types_;
    std::vector<std::uint32_t> attributes_;
    std::vector<std::uint64_t> sizes_;
    std::vector<std::uint64_t> allocated_;
    std::vector<Ticks> mtimes_;
    std::vector<std::uint32_t> name_ends_;
    std::string names_;
};

// What PlatformServices::list_whole_drive() found: the drive's own table of
// files, or why the caller has to walk the drive instead.
struct WholeDriveListing {
    std::optional<VolumeListing> table;
    std::string walk_reason;  // set when there is no table
};

}  // namespace sorvane
