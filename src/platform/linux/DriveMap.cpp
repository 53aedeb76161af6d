/*
 * Translates between Windows-style paths and native ones through a table of drive letters and
 * folders. parse() builds the table from text, and resolved() then replaces each folder by its
 * real path while remembering the earlier spelling. to_native() swaps a letter for its folder;
 * to_windows() searches both spellings for the longest root that contains the path. Both rely on
 * roots having been through clean_native(), without doubled or trailing slashes.
 */
#include "DriveMap.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace sorvane {

namespace {

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Collapses "//" and drops a trailing "/" (keeping "/" itself).
std::string clean_native(const std::string& p)
{
    std::string out;
    out.reserve(p.size());
    for (char c : p) {
        // Comparing with the last character kept, not the last one read, shrinks a run of any
        // length: "/a///b/" becomes "/a/b/" here and "/a/b" after the final step.
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

}  // namespace

DriveMap DriveMap::parse(const std::string& text, std::vector<std::string>* problems)
{
    DriveMap map;
    bool any_entry = false;
    std::size_t start = 0;
    // The bound includes text.size(), so an empty text or one ending in ';' yields a last empty
    // item, which is skipped. After the last item start is size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = trim(text.substr(start, end - start));
        start = end + 1;
        if (item.empty())
            continue;
        // Set before the item is checked, so that even a malformed one rules out the default drive
        // below.
        any_entry = true;
        const auto eq = item.find('=');
        const std::string letter = eq == std::string::npos ? item : trim(item.substr(0, eq));
        const std::string native = eq == std::string::npos ? std::string() : trim(item.substr(eq + 1));
        // The cast matters because isalpha() is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        const bool letter_ok = letter.size() == 1 && std::isalpha(static_cast<unsigned char>(letter[0]));
        if (!letter_ok || native.empty() || native[0] != '/') {
            if (problems)
                problems->push_back("SORVANE_DRIVES: ignoring \"" + item +
                                    "\" (expected LETTER=/absolute/dir)");
            continue;
        }
        const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
        const bool taken = std::any_of(map.drives_.begin(), map.drives_.end(),
                                       [up](const Drive& d) { return d.letter == up; });
        if (taken) {
            if (problems)
                problems->push_back(std::string("SORVANE_DRIVES: drive ") + up + " given twice; keeping the first");
            continue;
        }
        map.drives_.push_back({up, clean_native(native), std::string()});
    }
    if (map.drives_.empty()) {
        // A mistyped map must not become the whole root: with entries given
        // and none usable there is no drive at all.
        if (any_entry) {
            map.error_ = "SORVANE_DRIVES names no usable drive (\"" + trim(text) +
                         "\"; expected LETTER=/absolute/dir;...): nothing is measured or cleaned";
            return map;
        }
        map.drives_.push_back({'C', "/", std::string()});
    }
    // Besides ordering roots(), this settles ties in to_windows(): of two drives on the same
    // folder, the lower letter is found first.
    std::sort(map.drives_.begin(), map.drives_.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return map;
}

DriveMap DriveMap::from_environment(std::vector<std::string>* problems)
{
    const char* text = std::getenv("SORVANE_DRIVES");
    return parse(text ? text : "", problems).resolved();
}

DriveMap DriveMap::resolved() const
{
    DriveMap out = *this;
    for (Drive& d : out.drives_) {
        // With a null buffer realpath() allocates the result, so it has to be released with free()
        // once copied.
        char* real = ::realpath(d.native.c_str(), nullptr);
        if (!real)
            continue;
        const std::string resolved_native = clean_native(real);
        std::free(real);
        if (resolved_native != d.native) {
            // Must be saved before native is overwritten, or paths written through the link would
            // no longer match this drive.
            d.spelled = d.native;
            d.native = resolved_native;
        }
    }
    return out;
}

std::vector<std::string> DriveMap::roots() const
{
    std::vector<std::string> out;
    for (const Drive& d : drives_)
        out.push_back(std::string(1, d.letter) + ":\\");
    return out;
}

std::optional<std::string> DriveMap::to_native(const std::string& windows_path) const
{
    if (windows_path.size() < 2 || windows_path[1] != ':')
        return std::nullopt;
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(windows_path[0])));
    const auto it = std::find_if(drives_.begin(), drives_.end(),
                                 [up](const Drive& d) { return d.letter == up; });
    if (it == drives_.end())
        return std::nullopt;
    std::string rest = windows_path.substr(2);
    if (!rest.empty() && rest[0] != '\\')
        return std::nullopt;  // "C:foo" is relative to a drive's current folder: not ours
    // The rest brings its own leading separator, so a root of "/" contributes nothing. With D on
    // /mnt/data, "D:\a\b" becomes "/mnt/data/a/b".
    std::string native = it->native == "/" ? std::string() : it->native;
    for (char c : rest)
        native += (c == '\\') ? '/' : c;
    // Removes the slash left by a trailing backslash, so "D:\" and "D:" give the same folder. For
    // "C:" on "/" the string is empty at this point, hence the fallback to "/".
    native = clean_native(native);
    return native.empty() ? std::string("/") : native;
}

std::optional<std::string> DriveMap::to_windows(const std::string& native_path) const
{
    if (native_path.empty() || native_path[0] != '/')
        return std::nullopt;
    const std::string path = clean_native(native_path);
    const Drive* best = nullptr;
    std::size_t best_root = 0;
    const auto inside = [&path](const std::string& root) {
        // The character after the root must be a slash, otherwise /mnt/data would claim
        // /mnt/database. Reading it is in range because an equal path has already matched.
        return root == "/" || path == root || (path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
    };
    for (const Drive& d : drives_) {
        for (const std::string* root : {&d.native, &d.spelled}) {
            if (root->empty() || !inside(*root))
                continue;
            // The strict comparison keeps the earlier drive when lengths are equal. With C on /
            // and D on /mnt/data, /mnt/data/x goes to D.
            if (!best || root->size() > best_root) {
                best = &d;
                best_root = root->size();
            }
        }
    }
    if (!best)
        return std::nullopt;
    // A root of length 1 is "/", whose slash must stay as the separator. Longer roots are cut off
    // whole: /mnt/data/x leaves "/x".
    std::string rest = best_root == 1 ? path : path.substr(best_root);
    // A backslash in a native name would read as a separator and name a different path. Only the
    // part below the root is tested, since the root itself is not written out.
    if (rest.find('\\') != std::string::npos)
        return std::nullopt;
    std::string out = std::string(1, best->letter) + ":";
    for (char c : rest)
        out += (c == '/') ? '\\' : c;
    // Reached when the path is the drive's folder itself; a bare "D:" would not be absolute.
    if (out.size() == 2)
        out += '\\';
    return out;
}

}  // namespace sorvane
