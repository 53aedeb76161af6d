#pragma once

#include "PlatformServices.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

// The files a search has listed, kept small enough for millions: each
// folder's path once, every name in one arena, and a fixed record of 40
// bytes per file (no string of its own), in blocks that never move or
// double. A full path is put together only when someone asks for it.
class CompactFileList {
public:
    struct File {
        std::uint64_t size = 0;
        std::int64_t mtime_seconds = 0;
        // The file's number on its folder's volume, as the listing gave it
        // (see identity()), when `identified`.
        std::uint64_t file_id = 0;
        std::int32_t mtime_nanoseconds = 0;
        std::uint32_t folder = 0;  // index of its folder
        std::uint32_t name = 0;    // where its name starts in the arena
        std::uint16_t name_length = 0;
        bool read_only = false;
        bool identified = false;
    };

    // A folder's full path (Windows form); files name it by the index returned.
    std::uint32_t add_folder(std::string path);
    // `identity`: what the listing says makes the file itself, shared by all
    // its names (hard links); nullptr where it said nothing. One that does
    // not fit the record (a 128-bit number, a volume other than the one of
    // the folder's first file) is dropped: the file is then unidentified,
    // as if the listing had said nothing.
    void add_file(std::uint32_t folder, std::string_view name, std::uint64_t size, FileTime mtime, bool read_only,
                  const FileIdentity* identity);

    std::size_t size() const { return files_.size(); }
    bool empty() const { return files_.empty(); }
    const File& operator[](std::size_t i) const { return files_[i]; }

    std::string_view name(const File& f) const { return std::string_view(names_).substr(f.name, f.name_length); }
    const std::string& folder_path(std::uint32_t folder) const { return folders_[folder]; }
    // The full path, written into `out` (whose memory is reused).
    void path(const File& f, std::string& out) const;
    std::string path(const File& f) const;
    // Whether a's full path sorts before b's, byte by byte, without building either.
    bool path_less(const File& a, const File& b) const;
    FileInfo info(const File& f) const;
    // The file's identity as listed; nullopt for a file listed without one.
    std::optional<FileIdentity> identity(const File& f) const;

    // Keeps only the files whose size at least one other file shares,
    // ordered by size, then as they were listed; gives back the memory of
    // the others. Two entries of one path (listed from two overlapping
    // roots) count once: with `paths_may_repeat` the later is dropped first.
    // Gives the number of files listed, each path once.
    std::size_t keep_shared_sizes(bool paths_may_repeat);
    // Keeps only the files at `indices`, the one at indices[k] at k from now
    // on, and gives back the memory of the others and of their names.
    void keep_only(const std::vector<std::uint32_t>& indices);

private:
    bool same_path(const File& a, const File& b) const;
    void compact_names();

    std::vector<std::string> folders_;
    // Each folder's volume, from its first file with an identity: the files
    // of one folder lie on one volume, so their records keep only numbers.
    std::vector<std::optional<std::uint64_t>> folder_volumes_;
    std::string names_;
    std::deque<File> files_;
};

}  // namespace sorvane
