/*
 * Runs the duplicates command: finds groups of files with equal contents below the given folders,
 * decides which copies go, moves them to the recycle bin if asked, and prints the result as text
 * or JSON. run() settles the arguments and folders first, so bad input ends with status 2 before
 * any search. The groups then live in one DuplicateSelection, which choose() marks, move_chosen()
 * carries out and outcomes() turns into a table of fates indexed by group and copy. report() and
 * write_json() read that table and the selection side by side, so the groups and their order must
 * stay as they are from choose() on.
 */
#include "CliDuplicates.h"

#include "CleanJournal.h"
#include "DiskCleaner.h"
#include "FoldedPathSet.h"
#include "JsonArrayWriter.h"
#include "OutputText.h"
#include "PrintableText.h"
#include "RemovalGate.h"
#include "SizeFormat.h"
#include "WindowsPath.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <ostream>

namespace sorvane {

using nlohmann::json;

namespace {

using Outcome = DuplicateRemover::Outcome;

// Names in the text output: one line each, whatever they hold.
std::string shown(const std::string& text)
{
    return PrintableText::escape(text);
}

// Empty when the result carries no error, so a reason never ends in a bare colon.
std::string error_suffix(const DuplicateRemover::CopyResult& r)
{
    return r.error ? ": " + r.error->text() : std::string();
}

// Why a copy stayed, in the words of the command line.
std::string reason_text(const DuplicateRemover::CopyResult& r)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when an outcome is added. The path of the kept copy goes in as it is: the text report
    // escapes the whole reason when it prints it, and escaping here as well would do that twice.
    switch (r.outcome) {
    // An empty reason means there is nothing to explain: the report then prints the path alone and
    // the JSON leaves out the "reason" field.
    case Outcome::Moved: return {};
    case Outcome::KeptCopyChanged: return "the copy kept (" + r.kept + ") is gone or changed since it was found";
    case Outcome::CopyChanged: return "it is gone or changed since it was found";
    case Outcome::ContentDiffers: return "its content no longer matches the copy kept (" + r.kept + ")";
    case Outcome::ReadFailed: return "it could not be read to compare" + error_suffix(r);
    case Outcome::NotOnDisk: return "it or the copy kept lies in the cloud now: not downloaded to compare";
    case Outcome::MoveFailed: return "the recycle bin refused it" + error_suffix(r);
    }
    return {};
}

json copy_json(const DuplicateCopy& copy)
{
    json entry{{"modified", OutputText::local_time(copy.found.mtime)}};
    OutputText::put_name(entry, "path", copy.path);
    return entry;
}

// Shared by choose(), which skips a group without a copy in the kept folder, and by report(),
// which explains that skip. Both must ask the same question, or the explanation would not match
// the choice.
bool has_copy_in(const DuplicateGroup& group, const FoldedPathSet& folder)
{
    return std::any_of(group.files.begin(), group.files.end(),
                       [&folder](const DuplicateCopy& c) { return folder.covers(c.path); });
}

}  // namespace

CliDuplicates::CliDuplicates(PlatformServices& platform, std::ostream& out, std::ostream& err)
    : platform_(platform), out_(out), err_(err)
{
}

// The words are output that scripts may read: they stand in the JSON as well as in the text
// columns. Keep and Move describe a plan, the four after them a run that really moved files. A
// word longer than 9 characters would break the padding in report().
const char* CliDuplicates::fate_word(Fate fate)
{
    switch (fate) {
    case Fate::Listed: return "";
    case Fate::Keep: return "keep";
    case Fate::Move: return "move";
    case Fate::Kept: return "kept";
    case Fate::Moved: return "moved";
    case Fate::Skipped: return "skipped";
    case Fate::Failed: return "failed";
    }
    return "";
}

// The scan command prints its duplicate groups through this function too, so a change of shape
// here changes the JSON of both commands. The files keep the order of group.files, which
// write_json() relies on to add its fields by index.
json CliDuplicates::group_json(const DuplicateGroup& group)
{
    json files = json::array();
    for (const DuplicateCopy& c : group.files)
        files.push_back(copy_json(c));
    return json{{"size", group.size}, {"files", files}};
}

// Returns false after printing the problem; bytes may then hold a partly read number and must not
// be used. The limit of 20 characters is the length of the largest 64-bit value,
// 18446744073709551615, and it counts leading zeros too.
bool CliDuplicates::parse_min_size(const std::string& text, std::uint64_t& bytes)
{
    // A count of bytes: digits only. "-1" must not wrap round to the
    // largest size and find nothing, and "1e3" or "10k" are no counts.
    bool ok = !text.empty() && text.size() <= 20 &&
              std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (ok) {
        bytes = 0;
        for (char c : text) {
            const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
            // Tested before multiplying, since unsigned arithmetic would wrap silently. For
            // 18446744073709551616 the first 19 digits give 1844674407370955161; with the last
            // digit 6 the bound is 1844674407370955160, so the number is refused. With a last
            // digit 5 the bound is 1844674407370955161 and the number just fits.
            if (bytes > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
                ok = false;
                break;
            }
            bytes = bytes * 10 + digit;
        }
    }
    if (!ok)
        err_ << "sorvane-cli: --min-size takes a number of bytes, 0 or more (got \"" << shown(text) << "\")\n";
    return ok;
}

// Once this returns true, move_to_bin and yes are equal, and move_to_bin implies a --keep rule.
// The later steps lean on that: they test move_to_bin alone before moving, and write_json() counts
// on a moving run being a planned one.
bool CliDuplicates::check_options(const Request& request)
{
    if (request.move_to_bin && request.keep.empty()) {
        err_ << "sorvane-cli: --move-to-bin needs --keep oldest, --keep newest or --keep FOLDER: "
                "which copy of each group stays\n";
        return false;
    }
    // Refused rather than ignored, so that nobody takes a plain listing for a finished move.
    if (request.yes && !request.move_to_bin) {
        err_ << "sorvane-cli: --yes goes with --move-to-bin; without it nothing is moved\n";
        return false;
    }
    if (request.move_to_bin && !request.yes) {
        err_ << "sorvane-cli: nothing moved: add --yes to move the copies that are not kept to the recycle bin\n";
        return false;
    }
    return true;
}

// Fills exactly one half of the rule: age for the two words, folder for a path. choose() looks at
// age first, and report() takes a non-empty folder as the sign of a folder rule.
bool CliDuplicates::parse_keep(const std::string& text, KeepRule& rule)
{
    if (text == "oldest" || text == "newest") {
        rule.age = text == "oldest" ? DuplicateSelection::AgeRule::KeepOldest : DuplicateSelection::AgeRule::KeepNewest;
        return true;
    }
    const std::string folder = WindowsPath::normalize_absolute(text);
    if (folder.empty()) {
        err_ << "sorvane-cli: --keep takes oldest, newest or a full Windows path of a folder (got \"" << shown(text)
             << "\")\n";
        return false;
    }
    // An entry that is missing or is no directory gets an empty error in place of a location, so
    // the one test below refuses it together with a folder whose location cannot be resolved. info
    // is kept apart because the message still needs to know whether it was a link.
    const auto info = platform_.file_info(folder);
    const auto real = info && info->type == EntryType::Directory ? platform_.resolve_location(folder)
                                                                 : Result<std::string>(SysError{});
    if (!real) {
        err_ << "sorvane-cli: --keep " << shown(text) << " is not a folder"
             << (info && info->type == EntryType::Link ? " (a link, which is never followed)" : "") << "\n";
        return false;
    }
    // The resolved location is stored, not the text typed, because the copies are found below
    // roots resolved in the same way and are compared with this path.
    rule.folder = *real;
    return true;
}

// On false, status is the exit status run() must return: 2 for a folder refused as an argument, 1
// for one that is there but cannot be listed. roots may then be partly filled. On true, roots
// holds the resolved folders in the order given.
bool CliDuplicates::resolve_roots(DiskCleaner& cleaner, const Request& request, std::vector<std::string>& roots,
                                  int& status)
{
    // Every folder is checked before anything is read.
    status = 2;
    for (const std::string& given : request.folders) {
        const std::string folder = WindowsPath::normalize_absolute(given);
        if (folder.empty()) {
            err_ << "sorvane-cli: \"" << shown(given) << "\" is not a full Windows path (write it as C:\\folder)\n";
            return false;
        }
        const auto info = platform_.file_info(folder);
        if (!info) {
            err_ << "sorvane-cli: folder " << shown(given) << " is not there: " << shown(info.error().text()) << "\n";
            return false;
        }
        if (info->type != EntryType::Directory) {
            err_ << "sorvane-cli: " << shown(given) << " is not a folder"
                 << (info->type == EntryType::Link ? " (a link, which is never followed)" : "") << "\n";
            return false;
        }
        // Where it really lies, so that the copies are named as the system
        // names them and a kept folder is recognised however it was spelt.
        const auto real = platform_.resolve_location(folder);
        if (!real) {
            err_ << "sorvane-cli: folder " << shown(given) << " cannot be reached: " << shown(real.error().text())
                 << "\n";
            return false;
        }
        // What lies in a bin is deleted already, and the copies of the
        // system and of programs are theirs: none of it is offered to move.
        if (!request.keep.empty() && cleaner.duplicate_search_leaves(*real)) {
            err_ << "sorvane-cli: " << shown(given)
                 << " lies in a recycle bin, the system's or the programs' folders or an AppData folder: "
                    "its copies are never chosen to go\n";
            return false;
        }
        roots.push_back(*real);
    }
    // A folder that cannot be listed would pass for one without duplicates.
    for (const std::string& root : roots) {
        // Only whether the listing succeeds matters; its entries are dropped. This runs after the
        // loop above has accepted every folder, so a bad argument further along is reported as
        // such first.
        if (const auto listed = platform_.list_directory(root, false); !listed) {
            err_ << "sorvane-cli: folder " << shown(root) << " cannot be listed: " << shown(listed.error().text())
                 << "\n";
            status = 1;
            return false;
        }
    }
    status = 0;
    return true;
}

// Marks the copies that would go and moves nothing, so a plan and a real run share the same
// choice.
DuplicateSelection CliDuplicates::choose(std::vector<DuplicateGroup> groups, const KeepRule& rule)
{
    DuplicateSelection selection(std::move(groups));
    if (rule.age) {
        selection.choose_automatically(*rule.age);
        return selection;
    }
    FoldedPathSet kept_folder;
    kept_folder.assign({rule.folder});
    const auto& all = selection.groups();
    for (std::size_t g = 0; g < all.size(); ++g) {
        // Nothing of a group goes unless a copy stays in the kept folder.
        if (!has_copy_in(all[g], kept_folder))
            continue;
        // Every copy outside the folder is marked and every copy inside stays, even several. With
        // --keep C:\A, a group of C:\A\x, C:\A\y and D:\x loses only D:\x; a group of D:\x and
        // E:\x was skipped above and keeps both.
        for (std::size_t f = 0; f < all[g].files.size(); ++f) {
            if (!kept_folder.covers(all[g].files[f].path))
                selection.set_chosen(g, f, true);
        }
    }
    return selection;
}

std::vector<DuplicateRemover::CopyResult> CliDuplicates::move_chosen(const DuplicateSelection& selection,
                                                                     const std::vector<std::string>& roots,
                                                                     const std::string& name)
{
    // As a clean of the window: every move passes through the gate, which
    // writes it to the journal; a journal that cannot be written is said
    // once and the moves go on.
    RemovalGate gate(platform_);
    // May be null when the journal cannot be opened, hence the tests before each direct use below.
    const std::unique_ptr<CleanJournal> journal =
        CleanJournal::open_for_clean(platform_, [this](const SysError& error) {
            err_ << "sorvane-cli: 无法写入清理日志: " << shown(error.text()) << "\n";
        });
    gate.set_journal(journal.get());
    if (journal) {
        std::string drives;
        for (const std::string& root : roots) {
            const std::string drive = WindowsPath::with_trailing_backslash(root.substr(0, 2));
            if (drives.find(drive) == std::string::npos)
                drives += (drives.empty() ? "" : " ") + drive;
        }
        journal->begin_clean(drives, {name});
    }
    DuplicateRemover remover(gate, journal.get());
    DuplicateRemover::Summary summary = remover.remove(selection);
    if (journal) {
        journal->category_done(name);
        journal->end_clean();
    }
    // The journal is declared after the gate and so is destroyed before it; detaching it here
    // keeps the gate from holding a pointer to a destroyed object.
    gate.set_journal(nullptr);
    // A member of a local object is not moved out by a plain return; without std::move the whole
    // result list would be copied.
    return std::move(summary.results);
}

// Builds a table parallel to the groups: fates[g][f] belongs to copy f of group g. Without --keep
// the entries stay at their defaults, as nothing was decided about any copy.
std::vector<std::vector<CliDuplicates::CopyOutcome>> CliDuplicates::outcomes(
    const DuplicateSelection& selection, const Request& request,
    const std::vector<DuplicateRemover::CopyResult>& moves) const
{
    const bool planned = !request.keep.empty();
    std::vector<std::vector<CopyOutcome>> fates;
    std::size_t next_move = 0;
    const auto& groups = selection.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        fates.emplace_back(groups[g].files.size());
        for (std::size_t f = 0; f < groups[g].files.size(); ++f) {
            CopyOutcome& fate = fates.back()[f];
            if (!planned)
                continue;
            // Tested before a result is taken from moves: a copy that was not chosen has none, and
            // using one up for it would shift the results of all later copies. If the chosen
            // copies are (0,1) and (2,0), they take moves[0] and moves[1].
            if (!selection.chosen(g, f)) {
                fate.fate = request.move_to_bin ? Fate::Kept : Fate::Keep;
            } else if (!request.move_to_bin) {
                fate.fate = Fate::Move;
            } else if (next_move < moves.size()) {
                // The remover reports the chosen copies in the order of the
                // selection, one result each.
                const DuplicateRemover::CopyResult& r = moves[next_move++];
                // Only a refusal by the recycle bin counts as failed. The other outcomes, an
                // unreadable file among them, mean the copy was left alone before a move, and
                // count as skipped.
                fate.fate = r.outcome == Outcome::Moved       ? Fate::Moved
                            : r.outcome == Outcome::MoveFailed ? Fate::Failed
                                                               : Fate::Skipped;
                fate.reason = reason_text(r);
            }
        }
    }
    return fates;
}

// Returns the exit status: 2 for bad arguments, otherwise what resolve_roots() or report()
// decides.
int CliDuplicates::run(const Request& request)
{
    std::uint64_t min_size = 1;
    if (!parse_min_size(request.min_size, min_size) || !check_options(request))
        return 2;
    KeepRule rule;
    if (!request.keep.empty() && !parse_keep(request.keep, rule))
        return 2;
    DiskCleaner cleaner(platform_);
    // Whatever the cleaner prints goes to the error stream, so that standard output holds nothing
    // but the JSON document.
    if (request.json)
        cleaner.set_console(err_);
    std::vector<std::string> roots;
    int status = 0;
    if (!resolve_roots(cleaner, request, roots, status))
        return status;

    DuplicateSelection selection = choose(cleaner.find_duplicates(roots, min_size).groups, rule);
    // Stays empty for a listing, a plan, or a run in which no copy was chosen; in that last case
    // no journal is opened either.
    std::vector<DuplicateRemover::CopyResult> moves;
    if (request.move_to_bin && selection.chosen_count() > 0)
        moves = move_chosen(selection, roots, cleaner.get_category_name("duplicate_files"));
    const std::vector<std::vector<CopyOutcome>> fates = outcomes(selection, request, moves);
    return report(selection, fates, request, rule);
}

void CliDuplicates::write_json(const DuplicateSelection& selection,
                               const std::vector<std::vector<CopyOutcome>>& fates, const Request& request,
                               const Totals& totals)
{
    // The fields in the order the JSON library gives an object's (by name),
    // so that the text is the one it would give the document dumped whole.
    const bool planned = !request.keep.empty();
    // Writes one member of the outer object by hand. The comma is part of the line, so the member
    // that closes the object must pass last as true, or the document is not valid JSON.
    const auto field = [this](const char* name, const json& value, bool last = false) {
        out_ << "  " << json(name).dump() << ": " << value.dump() << (last ? "\n" : ",\n");
    };
    out_ << "{\n";
    field("bytes", totals.redundant_bytes);
    field("count", totals.redundant);
    if (request.move_to_bin)
        field("failed", totals.failed);
    out_ << "  \"groups\": ";
    JsonArrayWriter list(out_, "  ");
    const auto& groups = selection.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        json entry = group_json(groups[g]);
        for (std::size_t f = 0; f < groups[g].files.size() && planned; ++f) {
            json& copy = entry["files"][f];
            // A plan says "action" and a real run "outcome", so a reader can tell an intention
            // from a fact by the field name alone.
            copy[request.move_to_bin ? "outcome" : "action"] = fate_word(fates[g][f].fate);
            if (!fates[g][f].reason.empty())
                copy["reason"] = fates[g][f].reason;
        }
        list.add(entry);
    }
    list.finish();
    // A comma only when more members follow: a plan adds two and a moving run three, while for a
    // plain listing the groups are the last member.
    out_ << (planned ? ",\n" : "\n");
    if (request.move_to_bin) {
        field("moved_bytes", totals.moved_bytes);
        field("moved_count", totals.moved);
        field("skipped", totals.skipped, true);
    } else if (planned) {
        field("to_move_bytes", selection.chosen_bytes());
        field("to_move_count", selection.chosen_count(), true);
    }
    out_ << "}\n";
}

int CliDuplicates::report(const DuplicateSelection& selection, const std::vector<std::vector<CopyOutcome>>& fates,
                          const Request& request, const KeepRule& rule)
{
    const auto& groups = selection.groups();
    Totals totals;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // One copy of each group counts as needed, whatever --keep says: three copies add 2. The
        // number can therefore differ from the copies chosen, for instance when a kept folder
        // holds two of the three. The size is cast before the subtraction to keep it signed.
        totals.redundant += static_cast<std::int64_t>(groups[g].files.size()) - 1;
        totals.redundant_bytes += groups[g].redundant_bytes();
        for (const CopyOutcome& c : fates[g]) {
            if (c.fate == Fate::Moved) {
                ++totals.moved;
                totals.moved_bytes += groups[g].size;
            }
            totals.skipped += c.fate == Fate::Skipped;
            totals.failed += c.fate == Fate::Failed;
        }
    }
    const bool planned = !request.keep.empty();
    // A listing or a plan has no skipped or failed copies, so it ends with 0 even when duplicates
    // were found.
    const int status = totals.skipped + totals.failed > 0 ? 1 : 0;
    FoldedPathSet kept_folder;
    if (!rule.folder.empty())
        kept_folder.assign({rule.folder});

    if (request.json) {
        write_json(selection, fates, request, totals);
        return status;
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const DuplicateGroup& group = groups[g];
        out_ << group.files.size() << " copies of " << format_size(bytes_to_mib(group.size)) << " (" << group.size
             << " bytes), " << format_size(bytes_to_mib(group.redundant_bytes())) << " redundant:\n";
        for (std::size_t f = 0; f < group.files.size(); ++f) {
            const CopyOutcome& c = fates[g][f];
            out_ << "    ";
            if (c.fate != Fate::Listed) {
                const std::string word = fate_word(c.fate);
                // Pads the word to nine columns so that the paths line up: "moved" gets 4 spaces,
                // "skipped" 2. The subtraction is unsigned, so the words must not exceed nine
                // characters.
                out_ << word << std::string(9 - word.size(), ' ');
            }
            out_ << shown(group.files[f].path);
            if (!c.reason.empty())
                out_ << ": " << shown(c.reason);
            out_ << "\n";
        }
        // Under a folder rule a group with nothing chosen has either all its copies in the folder
        // or none, because choose() marks every outside copy as soon as one lies inside. One copy
        // found inside is thus enough to say "every".
        if (!rule.folder.empty() && selection.chosen_in_group(g) == 0)
            out_ << "    (" << (has_copy_in(group, kept_folder) ? "every" : "no") << " copy lies in "
                 << shown(rule.folder) << ": every copy stays)\n";
    }
    out_ << "total: " << groups.size() << " groups, " << totals.redundant << " redundant copies, "
         << format_size(bytes_to_mib(totals.redundant_bytes));
    if (request.move_to_bin) {
        out_ << "; moved " << totals.moved << " copies (" << format_size(bytes_to_mib(totals.moved_bytes))
             << ") to the recycle bin, " << totals.skipped << " skipped, " << totals.failed << " failed";
    } else if (planned) {
        out_ << "; --move-to-bin --yes would move " << selection.chosen_count() << " copies ("
             << format_size(bytes_to_mib(selection.chosen_bytes())) << ") to the recycle bin";
    }
    out_ << "\n";
    return status;
}

}  // namespace sorvane
