#pragma once

#include "FakePlatform.h"
#include "FixtureTree.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sorvane::testing {

// Scratch drives for engine tests: each drive letter of a FakePlatform is
// mapped onto a folder of one FixtureTree. Files are named by the Windows
// path the engine will see ("C:\Windows\Prefetch\a.pf"), the same text the
// fake's fault tables take. Drive C exists from the start, with the home
// folder C:\Users\me; environment variables stay unset until a test sets them.
class FixtureDrive {
public:
    static constexpr const char* kHome = "C:\\Users\\me";
    // The tree folder that stands for the program's folder (not on any drive).
    static constexpr const char* kProgramFolder = "program";

    FixtureDrive();
    // The drives' folders inside `base` instead of the temporary folder.
    explicit FixtureDrive(const std::filesystem::path& base);

    FixtureTree tree;
    FakePlatform fake;

    void add_drive(char letter);
    void file(const std::string& path, std::uint64_t size = 1, std::optional<std::int64_t> age_seconds = std::nullopt);
    void dir(const std::string& path);
    bool exists(const std::string& path) const;
    void set_mtime_ns(const std::string& path, std::int64_t mtime_ns);
    void set_mtime(const std::string& path, FileTime mtime);
    void set_read_only(const std::string& path);
    // A directory link at `path` to a folder of the tree given by its tree-relative name.
    bool dir_link(const std::string& path, const std::string& tree_target);

    // The folder of the tree that holds a Windows path ("C:\a" -> "C\a").
    std::string relative(const std::string& path) const;
    std::filesystem::path native(const std::string& path) const;
};

}  // namespace sorvane::testing
