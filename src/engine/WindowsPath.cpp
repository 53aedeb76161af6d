/*
 * Builds, splits and normalises Windows paths purely as text, without asking the file system.
 * Except in the absolute-path check and normalize_absolute(), only the backslash counts as a
 * separator.
 */
#include "WindowsPath.h"

#include <cctype>
#include <vector>

namespace sorvane {
namespace WindowsPath {

std::string join(const std::string& base, const std::string& name)
{
    if (base.empty())
        return name;
    if (base.back() == '\\')
        return base + name;
    return base + '\\' + name;
}

std::string file_name(const std::string& path)
{
    const auto pos = path.find_last_of('\\');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

bool is_absolute(const std::string& path)
{
    // The size test comes first so the indexing stays in range; the cast is needed because isalpha
    // is undefined for negative char values.
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

std::string normalize_absolute(const std::string& path)
{
    if (!is_absolute(path))
        return {};
    std::vector<std::string> parts;
    std::string current;
    // Closes the current component. For "C:\a\..\b", "a" is pushed, ".." pops it and "b" remains,
    // giving "C:\b".
    auto flush = [&] {
        if (current == "..") {
            if (!parts.empty())
                parts.pop_back();  // ".." above the root stays at the root
        } else if (!current.empty() && current != ".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (std::size_t i = 3; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '\\' || c == '/')
            flush();
        else
            current += c;
    }
    // The last component has no separator after it, so it is closed here.
    flush();
    std::string out = path.substr(0, 2) + "\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '\\';
        out += parts[i];
    }
    return out;
}

std::string with_trailing_backslash(const std::string& path)
{
    if (!path.empty() && path.back() == '\\')
        return path;
    return path + '\\';
}

bool ends_with(const std::string& text, const std::string& suffix)
{
    // Without the size test first, the unsigned subtraction would wrap for a suffix longer than
    // the text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string ascii_lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

}  // namespace WindowsPath
}  // namespace sorvane
