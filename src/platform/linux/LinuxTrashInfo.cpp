#include "LinuxTrashInfo.h"

#include "NativeFd.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A "." or ".." component would make the shown name point elsewhere than
// the place it names.
bool has_dot_component(const std::string& path)
{
    // "a/.." gives the parts "a" and "..", so it is refused, while "a..b" is one part and passes.
    // An empty part, as from a double or trailing slash, is allowed.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "." || part == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The whole content of a regular file of at most kMaxBytes, read without
// following a link; nullopt for anything else.
std::optional<std::string> read_small_regular(int dir_fd, const std::string& name)
{
    struct stat seen {};
    if (::fstatat(dir_fd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
        return std::nullopt;
    // Non-blocking: should a fifo be swapped in after the look, the open
    // does not wait for a writer, and the check below refuses it.
    NativeFd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != seen.st_dev ||
        st.st_ino != seen.st_ino || static_cast<std::uint64_t>(st.st_size) > LinuxTrashInfo::kMaxBytes)
        return std::nullopt;
    // A file that grew past the limit while it was read is refused too.
    return fd.read_all(LinuxTrashInfo::kMaxBytes);
}

}  // namespace

std::optional<std::string> LinuxTrashInfo::percent_decoded(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: in "%4" at the end of the text, i + 2 equals the size and the
        // whole value is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%20" gives 2 * 16 + 0 = 32, a space. A zero byte is refused because it would cut the
        // path short in system calls that take C strings.
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0')
            return std::nullopt;
        out += byte;
        i += 2;
    }
    return out;
}

namespace {

// The value of `key` in the [Trash Info] group; nullopt when it is not there.
std::optional<std::string> group_value(const std::string& text, const std::string& key)
{
    bool in_group = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            in_group = line == "[Trash Info]";
            continue;
        }
        const auto eq = line.find('=');
        if (!in_group || eq == std::string::npos || trimmed(line.substr(0, eq)) != key)
            continue;
        return trimmed(line.substr(eq + 1));
    }
    return std::nullopt;
}

// "2024-03-05T14:30:00": each field its digits, each in its range.
bool parse_number(const std::string& text, std::size_t at, std::size_t digits, int low, int high, int& out)
{
    if (at + digits > text.size())
        return false;
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

}  // namespace

std::optional<std::string> LinuxTrashInfo::path_key(const std::string& text)
{
    const auto value = group_value(text, "Path");
    if (!value)
        return std::nullopt;
    auto decoded = percent_decoded(*value);
    if (!decoded || decoded->empty() || has_dot_component(*decoded))
        return std::nullopt;
    return decoded;
}

std::optional<FileTime> LinuxTrashInfo::deletion_date_key(const std::string& text)
{
    const auto value = group_value(text, "DeletionDate");
    if (!value || value->size() != 19 || (*value)[4] != '-' || (*value)[7] != '-' || (*value)[10] != 'T' ||
        (*value)[13] != ':' || (*value)[16] != ':')
        return std::nullopt;
    std::tm tm{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!parse_number(*value, 0, 4, 1970, 9999, year) || !parse_number(*value, 5, 2, 1, 12, month) ||
        !parse_number(*value, 8, 2, 1, 31, day) || !parse_number(*value, 11, 2, 0, 23, hour) ||
        !parse_number(*value, 14, 2, 0, 59, minute) || !parse_number(*value, 17, 2, 0, 60, second))
        return std::nullopt;
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // the zone's own rule for that date
    const int asked_day = tm.tm_mday;
    const std::time_t moment = std::mktime(&tm);
    // mktime moves a 31 February on to March: such a date is no date.
    if (moment == static_cast<std::time_t>(-1) || tm.tm_mday != asked_day)
        return std::nullopt;
    return FileTime{static_cast<std::int64_t>(moment), 0};
}

std::optional<std::string> LinuxTrashInfo::original_path(int info_fd, const std::string& name, const std::string& top)
{
    return read(info_fd, name, top).original_path;
}

LinuxTrashInfo::Record LinuxTrashInfo::read(int info_fd, const std::string& name, const std::string& top)
{
    Record record;
    const auto text = read_small_regular(info_fd, name + ".trashinfo");
    if (!text)
        return record;
    record.deleted = deletion_date_key(*text);
    auto path = path_key(*text);
    if (!path || (*path)[0] == '/') {
        record.original_path = std::move(path);
        return record;
    }
    if (top.empty() || top[0] != '/')
        return record;
    record.original_path = (top == "/" ? std::string() : top) + "/" + *path;
    return record;
}

}  // namespace sorvane
