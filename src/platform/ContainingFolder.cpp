/*
 * Checks that a path starts at a drive root, splits it into components and rebuilds it without the
 * last one, keeping the drive letter's case.
 */
#include "ContainingFolder.h"

#include <vector>

namespace sorvane {

namespace {

bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::optional<std::string> containing_folder(const std::string& windows_path)
{
    const std::string& p = windows_path;
    if (p.size() < 2 || !is_letter(p[0]) || p[1] != ':' || (p.size() > 2 && p[2] != '\\'))
        return std::nullopt;  // relative, drive-relative ("C:x"), rooted ("\x"), a share, "/"...
    std::vector<std::string> components;
    std::size_t pos = 2;
    while (pos < p.size()) {
        std::size_t next = p.find('\\', pos);
        if (next == std::string::npos)
            next = p.size();
        const std::string c = p.substr(pos, next - pos);
        if (c == "." || c == "..")
            return std::nullopt;
        // Doubled or trailing backslashes give empty pieces, dropped here so the last entry is a
        // real name.
        if (!c.empty())
            components.push_back(c);
        pos = next + 1;
    }
    std::string folder = std::string(1, p[0]) + ":\\";
    // Writing i + 1 < size() rather than i < size() - 1 keeps a bare root, with no components,
    // from wrapping.
    for (std::size_t i = 0; i + 1 < components.size(); ++i)
        folder += (i == 0 ? "" : "\\") + components[i];
    return folder;
}

}  // namespace sorvane
