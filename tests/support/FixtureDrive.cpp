/*
 * Joins a scratch tree to a fake platform so that both use the same Windows paths: a drive is a
 * tree folder named by its letter, and the file helpers turn "C:\a" into the tree name "C\a"
 * before they touch the disk.
 */
#include "FixtureDrive.h"

#include <stdexcept>

namespace sorvane::testing {

FixtureDrive::FixtureDrive() : FixtureDrive(std::filesystem::temp_directory_path()) {}

FixtureDrive::FixtureDrive(const std::filesystem::path& base) : tree(base)
{
    add_drive('C');
    tree.make_dir(relative(kHome));
    fake.set_home(std::string(kHome));
    // The program's folder, where a clean writes its journal: inside the
    // scratch tree, never beside the real test programs.
    tree.make_dir(kProgramFolder);
    // Given as a host path because executable_directory returns it without translation.
    fake.program_folder = tree.native(kProgramFolder).u8string();
}

void FixtureDrive::add_drive(char letter)
{
    const std::string folder(1, letter);
    // The folder keeps the letter as written, and so does relative, so on a case-sensitive host
    // the paths must use the same case as the call here.
    tree.make_dir(folder);
    fake.map_drive(letter, tree.windows_path(folder));
}

std::string FixtureDrive::relative(const std::string& path) const
{
    if (path.size() < 2 || path[1] != ':')
        throw std::invalid_argument("not a drive path: " + path);
    std::string rest = path.substr(2);
    if (!rest.empty() && rest[0] == '\\')
        rest.erase(0, 1);
    // "C:\a\b" gives "C\a\b", and both "C:" and "C:\" give "C".
    return rest.empty() ? std::string(1, path[0]) : std::string(1, path[0]) + "\\" + rest;
}

std::filesystem::path FixtureDrive::native(const std::string& path) const
{
    return tree.native(relative(path));
}

void FixtureDrive::file(const std::string& path, std::uint64_t size, std::optional<std::int64_t> age_seconds)
{
    tree.write_file(relative(path), size, age_seconds);
}

void FixtureDrive::dir(const std::string& path)
{
    tree.make_dir(relative(path));
}

bool FixtureDrive::exists(const std::string& path) const
{
    return tree.exists(relative(path));
}

void FixtureDrive::set_mtime_ns(const std::string& path, std::int64_t mtime_ns)
{
    tree.set_mtime_ns(relative(path), mtime_ns);
}

void FixtureDrive::set_mtime(const std::string& path, FileTime mtime)
{
    tree.set_mtime(relative(path), mtime);
}

void FixtureDrive::set_read_only(const std::string& path)
{
    tree.set_read_only(relative(path));
}

bool FixtureDrive::dir_link(const std::string& path, const std::string& tree_target)
{
    // The target is named within the tree, not by a drive path, so a link can lead to a folder
    // that is on no drive.
    return tree.make_dir_link(relative(path), tree.native(tree_target));
}

}  // namespace sorvane::testing
