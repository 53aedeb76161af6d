#pragma once

#include "FileTime.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::testing {

// A scratch folder tree for one test, removed again at the end. Relative
// names may use '\' or '/'. windows_path() gives a path of the tree in the
// form the test platform's inner implementation speaks, ready for
// FakePlatform::map_drive.
class FixtureTree {
public:
    FixtureTree();
    // A tree inside `base` instead of the temporary folder (a file system
    // that holds dates the temporary folder's cannot).
    explicit FixtureTree(const std::filesystem::path& base);
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    std::filesystem::path native(const std::string& relative = {}) const;
    std::string windows_path(const std::string& relative = {}) const;

    // Writes a file of `size` bytes (sparse where the file system allows),
    // creating its folders. With `age_seconds`, its modification time lies
    // that many seconds in the past.
    void write_file(const std::string& relative, std::uint64_t size = 1,
                    std::optional<std::int64_t> age_seconds = std::nullopt);
    // A file of `size` bytes that holds every one of them (write_file makes
    // a larger one sparse).
    void write_dense(const std::string& relative, std::uint64_t size);
    void make_dir(const std::string& relative);
    void set_mtime_ns(const std::string& relative, std::int64_t mtime_ns);
    // Any date the file system holds (on Windows: 1601 onwards, 100 ns steps).
    void set_mtime(const std::string& relative, FileTime mtime);
    void set_read_only(const std::string& relative);
    // A symbolic link at `relative` to the folder `target` (on Windows a
    // directory symbolic link, else a junction). False when the system can
    // make neither: Wine 8 cannot.
    bool make_dir_link(const std::string& relative, const std::filesystem::path& target);
    bool exists(const std::string& relative) const;

private:
    std::filesystem::path root_;
};

// The bytes the file system holds for a file (its clusters or blocks), asked
// of that file alone: on Windows its AllocationSize, on Linux its blocks.
std::uint64_t allocated_on_disk(const std::filesystem::path& path);

// Current time in nanoseconds since 1970-01-01 UTC.
std::int64_t now_ns();

}  // namespace sorvane::testing
