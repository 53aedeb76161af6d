#include "VolumeListing.h"

namespace sorvane {

namespace {

template <class V>
std::size_t bytes_of(const V& v)
{
    return v.capacity() * sizeof(typename V::value_type);
}

}  // namespace

VolumeListing::VolumeListing(std::uint64_t root_id, std::uint64_t volume_id, bool identity_has_sequence)
    : root_id_(root_id), volume_id_(volume_id), identity_has_sequence_(identity_has_sequence)
{
}

void VolumeListing::reserve(std::size_t entries, std::size_t name_bytes)
{
    ids_.reserve(entries);
    sequences_.reserve(entries);
    parents_.reserve(entries);
    types_.reserve(entries);
    attributes_.reserve(entries);
    sizes_.reserve(entries);
    allocated_.reserve(entries);
    mtimes_.reserve(entries);
    name_ends_.reserve(entries);
    names_.reserve(name_bytes);
}

void VolumeListing::add(std::uint64_t id, std::uint16_t sequence, std::uint64_t parent, EntryType type,
                        std::uint64_t size, std::uint64_t allocated, Ticks mtime, std::uint32_t attributes)
{
    // The cast drops higher bits silently, so an id or parent above kMaxId would come to name
    // another file.
    ids_.push_back(static_cast<std::uint32_t>(id));
    sequences_.push_back(sequence);
    parents_.push_back(static_cast<std::uint32_t>(parent));
    types_.push_back(static_cast<std::uint8_t>(type));
    attributes_.push_back(attributes);
    sizes_.push_back(size);
    allocated_.push_back(allocated);
    mtimes_.push_back(mtime);
    // Offsets are 32 bits wide, so the arena as a whole, not just one name, must stay within
    // kMaxNameBytes.
    name_ends_.push_back(static_cast<std::uint32_t>(names_.size()));
}

std::string_view VolumeListing::name(std::size_t i) const
{
    // With ends 3 and 7, entry 1 is bytes 3 to 6. The view points into names_, so later appends
    // can invalidate it.
    const std::size_t begin = i == 0 ? 0 : name_ends_[i - 1];
    return std::string_view(names_).substr(begin, name_ends_[i] - begin);
}

VolumeEntry VolumeListing::entry(std::size_t i) const
{
    VolumeEntry e;
    e.id = ids_[i];
    e.parent = parents_[i];
    e.name = name(i);
    e.type = static_cast<EntryType>(types_[i]);
    e.size = sizes_[i];
    e.allocated = allocated_[i];
    e.mtime = to_file_time(mtimes_[i]);
    e.attributes = attributes_[i];
    e.content_remote = sorvane::content_remote(e.attributes);
    e.identity.volume = volume_id_;
    e.identity.id_low = identity_has_sequence_ ? (e.id | (std::uint64_t{sequences_[i]} << 48)) : e.id;
    return e;
}

std::size_t VolumeListing::memory_bytes() const
{
    return bytes_of(ids_) + bytes_of(sequences_) + bytes_of(parents_) + bytes_of(types_) + bytes_of(attributes_) +
           bytes_of(sizes_) + bytes_of(allocated_) + bytes_of(mtimes_) + bytes_of(name_ends_) + names_.capacity();
}

FileTime VolumeListing::to_file_time(Ticks ticks)
{
    return FileTime::from_windows_ticks(ticks);
}

}  // namespace sorvane
