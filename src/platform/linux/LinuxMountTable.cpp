/*
 * Turns mountinfo text into a list of mounts and answers look-ups on it by plain string
 * comparison. of_this_process reads the kernel's file whole and hands it to parse, which keeps
 * four unescaped fields per line. The table is a snapshot: later mounts show only in a newly built
 * one.
 */
#include "LinuxMountTable.h"

#include <fstream>
#include <sstream>

namespace sorvane {

namespace {

// mountinfo writes a space, tab, newline and backslash in a field as \ooo.
std::string unescape(const std::string& field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            // Three octal digits make one byte: \040 gives 4 << 3 = 32, a space. A first digit of
            // at most 3 keeps the value within 255.
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

LinuxMountTable LinuxMountTable::parse(const std::string& text)
{
    LinuxMountTable table;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::size_t dash = 6;
        // The optional fields vary in number, so the lone dash has to be searched for; type and
        // source are then counted from it.
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (f.size() < 6 || dash + 2 >= f.size())
            continue;
        table.mounts_.push_back(MountEntry{unescape(f[3]), unescape(f[4]), unescape(f[dash + 1]), unescape(f[dash + 2])});
    }
    return table;
}

LinuxMountTable LinuxMountTable::of_this_process()
{
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

// The pointer leads into this table's own vector and must not outlive the table.
const MountEntry* LinuxMountTable::mounted_at(const std::string& folder) const
{
    const MountEntry* found = nullptr;
    for (const MountEntry& m : mounts_) {
        if (m.mount_point == folder)
            found = &m;
    }
    return found;
}

bool LinuxMountTable::has_mounts_below(const std::string& folder) const
{
    // The closing slash keeps /mnt/ab from counting as below /mnt/a.
    const std::string prefix = folder == "/" ? folder : folder + "/";
    for (const MountEntry& m : mounts_) {
        if (m.mount_point.size() > prefix.size() && m.mount_point.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

}  // namespace sorvane
