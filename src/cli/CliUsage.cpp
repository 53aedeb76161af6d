/*
 * Checks the arguments of the usage command, has SpaceTreeBuilder build a tree of the entries
 * below the resolved path, and prints that tree as indented text or as one JSON document.
 * run_usage makes its checks in order and returns 2 at the first that fails, before any tree is
 * built; a failed build returns 1. UsageReport then walks the finished tree by index, recursing
 * from the root in to_json or to_text under the same depth and top limits. Results go to `out`;
 * errors and the stats line go to `err`.
 */
#include "CliUsage.h"

#include "OutputText.h"
#include "PrintableText.h"
#include "SizeFormat.h"
#include "SpaceTree.h"
#include "SpaceTreeBuilder.h"
#include "WindowsPath.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ostream>

namespace sorvane {

namespace {

using nlohmann::json;
using Index = SpaceTree::Index;

const char* kind_name(SpaceTree::Kind kind)
{
    switch (kind) {
    case SpaceTree::Kind::File: return "file";
    case SpaceTree::Kind::Folder: return "folder";
    case SpaceTree::Kind::Link: return "link";
    case SpaceTree::Kind::MountPoint: return "mount_point";
    case SpaceTree::Kind::UnreadableFolder: return "unreadable_folder";
    default: return "other";
    }
}

// What a group of entries holds, for the ones folded into "the rest".
struct Sum {
    std::uint64_t logical = 0;
    std::uint64_t allocated = 0;
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    bool partial = false;

    // Adds entry `i` together with what lies below it. The entry itself is counted here: a file
    // adds one file, and a folder with 3 folders below it adds 4.
    void add(const SpaceTree& tree, Index i)
    {
        logical += tree.logical(i);
        allocated += tree.allocated(i);
        files += tree.kind(i) == SpaceTree::Kind::File ? 1 : tree.files(i);
        folders += tree.is_folder(i) ? 1 + tree.folders(i) : 0;
        // Once set it stays set: a single partial entry makes the whole sum a lower bound.
        partial = partial || tree.partial(i);
    }
};

// The share of `part` in `whole`, one decimal: "81.0%".
std::string share(std::uint64_t part, std::uint64_t whole)
{
    // A folder that takes no room on disk would otherwise give 0/0 and print a NaN.
    if (whole == 0)
        return "0.0%";
    // Computed in double, so multiplying by 100 cannot overflow 64 bits. 1 of 3 gives "33.3%".
    return format_fixed(100.0 * static_cast<double>(part) / static_cast<double>(whole), 1) + "%";
}

std::string size_text(std::uint64_t bytes, bool partial)
{
    // A lower bound: something below could not be read.
    return (partial ? "≥" : "") + format_size(bytes_to_mib(bytes));
}

// Keeps references only, so the tree and the options must outlive the report; run_usage holds both
// until it returns.
class UsageReport {
public:
    UsageReport(const SpaceTree& tree, const UsageOptions& options) : tree_(tree), options_(options) {}

    // Recurses while `depth` is below options.depth: with a depth of 1 the root lists its
    // children, and they, at depth 1, list none of theirs.
    json to_json(Index i, std::size_t depth) const
    {
        json entry;
        // Only the root carries a full path; the path of a deeper entry follows from the names
        // above it.
        if (i == SpaceTree::root())
            OutputText::put_name(entry, "path", tree_.path(i));
        OutputText::put_name(entry, "name", std::string(tree_.name(i)));
        entry["kind"] = kind_name(tree_.kind(i));
        put_figures(entry, tree_.logical(i), tree_.allocated(i), tree_.files(i), tree_.folders(i), tree_.partial(i));
        // A folder past the depth limit gets no "children" key at all, while an empty folder
        // within it gets an empty array.
        if (tree_.is_folder(i) && depth < options_.depth) {
            json children = json::array();
            const SpaceTree::Children all = tree_.children(i);
            // Nothing is sorted here: that the first `top` are the largest rests on the order in
            // which the tree hands out its children.
            const std::size_t shown = std::min(all.size(), options_.top);
            for (std::size_t n = 0; n < shown; ++n)
                children.push_back(to_json(all[n], depth + 1));
            if (shown < all.size()) {
                const Sum rest = rest_of(all, shown);
                // The null name tells this element from a real entry. With 25 entries and a top of
                // 20, "rest" is 5.
                json folded{{"name", nullptr}, {"rest", all.size() - shown}};
                put_figures(folded, rest.logical, rest.allocated, rest.files, rest.folders, rest.partial);
                children.push_back(std::move(folded));
            }
            entry["children"] = std::move(children);
        }
        return entry;
    }

    void to_text(std::ostream& out, Index i, std::size_t depth) const
    {
        const std::string indent(2 * depth, ' ');
        out << indent << PrintableText::escape(i == SpaceTree::root() ? tree_.path(i) : std::string(tree_.name(i)))
            << "  " << size_text(tree_.allocated(i), tree_.partial(i));
        // The root has no parent to take a share of.
        if (i != SpaceTree::root())
            out << "  " << share(tree_.allocated(i), tree_.allocated(tree_.parent(i)));
        out << "  " << describe(i) << "\n";
        if (!tree_.is_folder(i) || depth >= options_.depth)
            return;
        const SpaceTree::Children all = tree_.children(i);
        const std::size_t shown = std::min(all.size(), options_.top);
        for (std::size_t n = 0; n < shown; ++n)
            to_text(out, all[n], depth + 1);
        if (shown < all.size()) {
            const Sum rest = rest_of(all, shown);
            // This line stands for children, so it is indented like them: the two extra spaces
            // equal one more level of depth. Its share is likewise taken of folder `i`.
            out << indent << "  (" << all.size() - shown << " more)  " << size_text(rest.allocated, rest.partial)
                << "  " << share(rest.allocated, tree_.allocated(i)) << "  " << counts(rest.files, rest.folders)
                << "\n";
        }
    }

private:
    static void put_figures(json& entry, std::uint64_t logical, std::uint64_t allocated, std::uint64_t files,
                            std::uint64_t folders, bool partial)
    {
        // Shared by real entries and the folded one, so that a reader finds the same figures under
        // the same keys in both.
        entry["size"] = logical;
        entry["allocated"] = allocated;
        entry["files"] = files;
        entry["folders"] = folders;
        entry["partial"] = partial;
    }

    Sum rest_of(const SpaceTree::Children& all, std::size_t from) const
    {
        Sum sum;
        for (std::size_t n = from; n < all.size(); ++n)
            sum.add(tree_, all[n]);
        return sum;
    }

    static std::string counts(std::uint64_t files, std::uint64_t folders)
    {
        return std::to_string(files) + (files == 1 ? " file, " : " files, ") + std::to_string(folders) +
               (folders == 1 ? " folder" : " folders");
    }

    std::string describe(Index i) const
    {
        switch (tree_.kind(i)) {
        case SpaceTree::Kind::Folder:
            return counts(tree_.files(i), tree_.folders(i));
        case SpaceTree::Kind::UnreadableFolder: return "folder that could not be read";
        // The exact length, since the size printed before it is the room taken on disk, which can
        // differ.
        case SpaceTree::Kind::File: return "file, " + std::to_string(tree_.logical(i)) + " bytes";
        // The kind covers two cases, told apart by whether hard_link_of names another entry.
        case SpaceTree::Kind::Link:
            return tree_.hard_link_of(i) != SpaceTree::kNone ? "another name of a file counted elsewhere"
                                                             : "link, not followed";
        case SpaceTree::Kind::MountPoint: return "mount point, not entered";
        default: return "neither file nor folder";
        }
    }

    const SpaceTree& tree_;
    const UsageOptions& options_;
};

}  // namespace

int run_usage(PlatformServices& platform, std::ostream& out, std::ostream& err, const UsageOptions& options)
{
    SpaceTreeBuilder::Method method = SpaceTreeBuilder::Method::Auto;
    if (options.method == "walk")
        method = SpaceTreeBuilder::Method::Walk;
    else if (options.method == "mft")
        method = SpaceTreeBuilder::Method::Table;
    else if (options.method != "auto") {
        err << "sorvane-cli: --method is auto, walk or mft\n";
        return 2;
    }
    // Escaped once for the messages; the checks below work on the raw path.
    const std::string given = PrintableText::escape(options.path);
    const std::string path = WindowsPath::normalize_absolute(options.path);
    if (path.empty()) {
        err << "sorvane-cli: \"" << given << "\" is not a full Windows path (write it as C:\\folder or C:\\)\n";
        return 2;
    }
    const auto info = platform.file_info(path);
    if (!info) {
        err << "sorvane-cli: \"" << given << "\" names nothing: " << PrintableText::escape(info.error().text()) << "\n";
        return 2;
    }
    // Only the last part of the path is refused for being a link. Links in the folders above it
    // are resolved in the next step.
    if (info->type == EntryType::Link) {
        err << "sorvane-cli: \"" << given << "\" is a link, which is never followed\n";
        return 2;
    }
    // Where it really lies (links in the folders above followed, short
    // names made long): the tree starts there and never leaves it.
    const auto where = platform.resolve_location(path);
    if (!where) {
        err << "sorvane-cli: \"" << given << "\" names nothing that can be measured: "
            << PrintableText::escape(where.error().text()) << "\n";
        return 2;
    }

    SpaceTreeBuilder builder(platform);
    builder.set_method(method);
    // A steady clock, so a change of the system time cannot distort the figure. Only the build is
    // timed, not the checks before it.
    const auto start = std::chrono::steady_clock::now();
    const auto tree = builder.build(*where);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!tree) {
        err << "sorvane-cli: " << PrintableText::escape(tree.error().text()) << "\n";
        return 1;
    }
    // Written to `err`, so that JSON on `out` stays parseable. 1000 entries in 64000 bytes print
    // as 64.0 bytes an entry.
    if (options.stats) {
        err << "sorvane-cli: tree of " << tree->count() << " entries in " << tree->memory_bytes() << " bytes ("
            << format_fixed(static_cast<double>(tree->memory_bytes()) / static_cast<double>(tree->count()), 1)
            << " bytes an entry), built in " << format_fixed(seconds, 3) << " s\n";
    }
    // Asked after the build, because with Auto the listing used is not known before it.
    const bool table = builder.used() == SpaceTreeBuilder::Method::Table;
    const UsageReport report(*tree, options);
    if (options.json) {
        json j = report.to_json(SpaceTree::root(), 0);
        j["method"] = table ? "mft" : "walk";
        if (!table && !builder.walk_reason().empty())
            OutputText::put_name(j, "walk_reason", builder.walk_reason());
        // With `replace`, text that is not valid UTF-8 is substituted where dump would otherwise
        // throw. The document is held whole, but depth and top limit how many entries it has.
        out << j.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
        return 0;
    }
    // Said once, before the figures: which listing they come from.
    out << "listed by " << (table ? "the drive's master file table" : "the walk");
    if (!table && !builder.walk_reason().empty())
        out << " (no table: " << PrintableText::escape(builder.walk_reason()) << ")";
    out << "; sizes on disk" << (tree->partial(SpaceTree::root()) ? ", \"≥\": some folders could not be read" : "")
        << "\n";
    report.to_text(out, SpaceTree::root(), 0);
    return 0;
}

}  // namespace sorvane
