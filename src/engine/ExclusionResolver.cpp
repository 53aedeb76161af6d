#include "ExclusionResolver.h"

#include "CaseFold.h"
#include "WindowsPath.h"

#include <cctype>

namespace sorvane {

namespace {

// Windows drops the dots and blanks a name ends with when it opens a path:
// "report.docx. " opens "report.docx".
std::string without_trailing_dots(const std::string& name)
{
    const std::size_t end = name.find_last_not_of(". ");
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// Whether a name has the form of an 8.3 short name ("JOHNSM~1", "REPORT~1.DOC"):
// at most eight characters, a dot and at most three more, no blank. Only
// such a name can be another spelling of an entry that a listing gives by
// its long name.
bool could_be_short_name(const std::string& name)
{
    std::size_t base = 0;
    std::size_t extension = 0;
    bool dot = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if ((c & 0xC0) == 0x80)
            continue;  // counted with its first byte
        if (c == ' ')
            return false;
        if (c == '.') {
            if (dot)
                return false;
            dot = true;
            continue;
        }
        ++(dot ? extension : base);
    }
    return base >= 1 && base <= 8 && extension <= 3 && (!dot || extension >= 1);
}

std::string parent_of(const std::string& path)
{
    const std::size_t cut = path.find_last_of('\\');
    return cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
}

}  // namespace

ExclusionResolver::Outcome ExclusionResolver::resolve(const std::vector<std::string>& paths)
{
    Outcome out;
    out.spellings.reserve(paths.size() * 2);
    for (const std::string& given : paths) {
        if (given.empty())
            continue;
        // As given, in case a clean meets it spelt that way too.
        out.spellings.push_back(given);
        std::string path = WindowsPath::normalize_absolute(given);
        if (path.empty()) {
            out.names_nothing.push_back(given);  // no place on a drive
            continue;
        }
        path[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        auto [resolved, exists] = resolve_one(path);
        if (!exists)
            out.names_nothing.push_back(given);
        if (resolved != given)
            out.spellings.push_back(std::move(resolved));
        if (!exists && path.size() > 3) {
            // Nothing to look up the name in: it is kept as Windows would read it too.
            const std::string name = WindowsPath::file_name(path);
            const std::string trimmed = without_trailing_dots(name);
            if (!trimmed.empty() && trimmed != name)
                out.spellings.push_back(WindowsPath::join(folder(parent_of(path)).path, trimmed));
        }
    }
    // Folders and listings belong to this one moment; the next clean looks again.
    folders_.clear();
    listings_.clear();
    return out;
}

std::pair<std::string, bool> ExclusionResolver::resolve_one(const std::string& path)
{
    if (path.size() <= 3) {
        const Folder& root = folder(path);
        return {root.path, root.exists};
    }
    const Folder& parent = folder(parent_of(path));
    const std::string name = WindowsPath::file_name(path);
    if (!parent.exists)
        return {WindowsPath::join(parent.path, name), false};
    // The entry itself is looked up, never followed: a kept link is the link.
    if (const auto listed = listed_name(parent.path, name))
        return {WindowsPath::join(parent.path, *listed), true};
    // A short name is not in a listing, and a folder that cannot be listed
    // lists nothing: the system is asked about the entry itself.
    if (!listing(parent.path) || could_be_short_name(name)) {
        if (auto real = platform_.resolve_location(WindowsPath::join(parent.path, name)))
            return {*real, true};
    }
    return {WindowsPath::join(parent.path, name), false};
}

const ExclusionResolver::Folder& ExclusionResolver::folder(const std::string& path)
{
    const auto known = folders_.find(path);
    if (known != folders_.end())
        return known->second;
    Folder found = find_folder(path);
    return folders_.emplace(path, std::move(found)).first->second;
}

ExclusionResolver::Folder ExclusionResolver::find_folder(const std::string& path)
{
    if (auto real = platform_.resolve_path(path))
        return Folder{WindowsPath::normalize_absolute(*real), true};
    if (path.size() <= 3)
        return Folder{path, false};
    // Not there as spelt: looked up in its parent as the system would look
    // it up on Windows, without letter case and without trailing dots.
    const Folder& parent = folder(parent_of(path));
    const std::string name = WindowsPath::file_name(path);
    if (!parent.exists)
        return Folder{WindowsPath::join(parent.path, name), false};
    if (const auto listed = listed_name(parent.path, name)) {
        const std::string spelt = WindowsPath::join(parent.path, *listed);
        if (auto real = platform_.resolve_path(spelt))
            return Folder{WindowsPath::normalize_absolute(*real), true};
        return Folder{spelt, true};
    }
    return Folder{WindowsPath::join(parent.path, name), false};
}

const ExclusionResolver::Listing* ExclusionResolver::listing(const std::string& folder)
{
    auto known = listings_.find(folder);
    if (known == listings_.end()) {
        std::optional<Listing> names;
        if (auto entries = platform_.list_directory(folder, false)) {
            names.emplace();
            names->reserve(entries->size());
            for (DirEntry& e : *entries) {
                std::string key = fold_case(e.name);
                names->emplace(std::move(key), std::move(e.name));
            }
        }
        known = listings_.emplace(folder, std::move(names)).first;
    }
    return known->second ? &*known->second : nullptr;
}

std::optional<std::string> ExclusionResolver::listed_name(const std::string& folder, const std::string& name)
{
    const Listing* names = listing(folder);
    if (!names)
        return std::nullopt;
    for (const std::string& spelling : {name, without_trailing_dots(name)}) {
        if (spelling.empty())
            continue;
        const auto it = names->find(fold_case(spelling));
        if (it != names->end())
            return it->second;
    }
    return std::nullopt;
}

}  // namespace sorvane
