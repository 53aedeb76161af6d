/*
 * Checks the given folders, has DuplicateFinder search them and prints the groups of identical
 * files as text or JSON. The checks all come before the search, so a single bad folder ends the
 * run with status 2. duplicate_groups_json is separate from the command because a category scan
 * puts the same array into its own result.
 */
#include "CliDuplicates.h"

#include "DuplicateFinder.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

#include <ostream>

namespace sorvane {

using nlohmann::json;

// Paths go in as raw bytes, without a base64 field. Whoever dumps the result must use the
// replacing error handler, or a name that is not UTF-8 makes the dump throw.
json duplicate_groups_json(const std::vector<DuplicateGroup>& groups)
{
    json list = json::array();
    for (const DuplicateGroup& g : groups) {
        json files = json::array();
        for (const DuplicateCopy& c : g.files)
            files.push_back(c.path);
        list.push_back(json{{"size", g.size}, {"files", files}});
    }
    return list;
}

int run_duplicates(PlatformServices& platform, std::ostream& out, std::ostream& err,
                   const std::vector<std::string>& folders, std::uint64_t min_size, bool json_output)
{
    // Every folder is checked before anything is read.
    std::vector<std::string> roots;
    for (const std::string& given : folders) {
        // The normalized path is what gets checked and searched; messages show the path as it was
        // given.
        const std::string folder = WindowsPath::normalize_absolute(given);
        if (folder.empty()) {
            err << "sorvane-cli: \"" << given << "\" is not a full Windows path (write it as C:\\folder)\n";
            return 2;
        }
        const auto info = platform.file_info(folder);
        if (!info) {
            err << "sorvane-cli: folder " << given << " is not there: " << info.error().text() << "\n";
            return 2;
        }
        // A link is refused even when it points to a folder, and the message says so, since the
        // user may well see it as a folder.
        if (info->type != EntryType::Directory) {
            err << "sorvane-cli: " << given << " is not a folder"
                << (info->type == EntryType::Link ? " (a link, which is never followed)" : "") << "\n";
            return 2;
        }
        roots.push_back(folder);
    }

    DuplicateFinder::Options options;
    options.min_size = min_size;
    DuplicateFinder finder(platform, options);
    // The search gets all folders in one call, so copies that lie under different folders can end
    // up in the same group.
    const DuplicateFinder::Outcome found = finder.find(roots);

    if (json_output) {
        // count and bytes cover only the redundant copies, not all files in the groups.
        const json j{{"groups", duplicate_groups_json(found.groups)},
                     {"count", found.redundant_count()},
                     {"bytes", found.redundant_bytes()}};
        // File names need not be valid UTF-8: replace what JSON cannot carry.
        out << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        return 0;
    }
    // The size is shown rounded and again in exact bytes, as the rounded form can look alike for
    // different groups.
    for (const DuplicateGroup& g : found.groups) {
        out << g.files.size() << " copies of " << format_size(bytes_to_mib(g.size)) << " (" << g.size
            << " bytes), " << format_size(bytes_to_mib(g.redundant_bytes())) << " redundant:\n";
        for (const DuplicateCopy& c : g.files)
            out << "    " << c.path << "\n";
    }
    out << "total: " << found.groups.size() << " groups, " << found.redundant_count() << " redundant copies, "
        << format_size(bytes_to_mib(found.redundant_bytes())) << "\n";
    // Finding duplicates, or none at all, is status 0 either way.
    return 0;
}

}  // namespace sorvane
