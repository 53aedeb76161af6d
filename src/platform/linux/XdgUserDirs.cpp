#include "XdgUserDirs.h"

#include "NativeFd.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

bool is_name_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// `XDG_DESKTOP_DIR="$HOME/Desktop"` -> `$HOME/Desktop`, unescaped as the
// shell that reads the file would; nullopt for a line of any other form.
std::optional<std::string> quoted_value(const std::string& line)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, 4, "XDG_") != 0)
        return std::nullopt;
    const std::size_t name_start = i;
    while (i < line.size() && is_name_char(line[i]))
        ++i;
    const std::string name = line.substr(name_start, i - name_start);
    if (name.size() <= 8 || name.compare(name.size() - 4, 4, "_DIR") != 0)
        return std::nullopt;
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos || line[i] != '=')
        return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line[i] != '"')
        return std::nullopt;
    std::string value;
    for (++i; i < line.size(); ++i) {
        if (line[i] == '"')
            return line.find_first_not_of(" \t", i + 1) == std::string::npos ? std::optional<std::string>(value)
                                                                             : std::nullopt;
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        value += line[i];
    }
    return std::nullopt;  // no closing quote
}

std::string without_trailing_slashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::vector<std::string> XdgUserDirs::parse(const std::string& text, const std::string& home)
{
    std::vector<std::string> folders;
    const std::string own_home = without_trailing_slashes(home);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const auto value = quoted_value(text.substr(start, end - start));
        start = end + 1;
        if (!value)
            continue;
        std::string folder;
        if (value->compare(0, 5, "$HOME") == 0 && (value->size() == 5 || (*value)[5] == '/')) {
            if (own_home.empty() || own_home[0] != '/')
                continue;
            folder = own_home + value->substr(5);
        } else if (!value->empty() && (*value)[0] == '/') {
            folder = *value;
        } else {
            continue;
        }
        folder = without_trailing_slashes(folder);
        if (folder != own_home)
            folders.push_back(folder);
    }
    return folders;
}

std::vector<std::string> XdgUserDirs::read(const std::string& path, const std::string& home)
{
    // Without blocking, and only a regular file: a pipe of that name must
    // not hold up every scan. A link to the file is fine (it is only read,
    // and dotfile managers link it there).
    NativeFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const auto text = fd.read_all(kMaxBytes);
    if (!text)
        return {};
    return parse(*text, home);
}

}  // namespace sorvane
