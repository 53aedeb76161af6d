#pragma once

#include "DuplicateGroup.h"
#include "DuplicateRemover.h"
#include "DuplicateSelection.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

class DiskCleaner;
class PlatformServices;

// sorvane-cli duplicates [--json] [--min-size BYTES] [--keep oldest|newest|FOLDER
//                        [--move-to-bin --yes]] FOLDER...
//
// Lists the groups of files with identical contents below the folders, as
// the window's duplicate search finds them (never in a recycle bin, the
// system's or the programs' folders at a drive root, or an AppData). With
// --keep it also says which copy of each group stays and which would go;
// with --move-to-bin --yes it moves those into the recycle bin, each one
// checked again against the copy kept right before, and writes every move
// and every copy left to the clean journal, as the window does.
//
// Exit status: 0 done; 1 a folder could not be listed (nothing searched), a
// copy chosen to go stayed, or the result could not be written; 2 bad
// arguments (nothing searched, nothing moved).
class CliDuplicates {
public:
    struct Request {
        std::vector<std::string> folders;
        std::string min_size = "1";  // as typed
        std::string keep;            // "oldest", "newest", a folder, or empty
        bool move_to_bin = false;
        bool yes = false;
        bool json = false;
    };

    CliDuplicates(PlatformServices& platform, std::ostream& out, std::ostream& err);

    int run(const Request& request);

    // One element of the "groups" array of the JSON output (also the
    // duplicate category's in `scan --json`): the bytes of one copy and the
    // copies. The array is written a group at a time (JsonArrayWriter).
    static nlohmann::json group_json(const DuplicateGroup& group);

private:
    // What the user asked to keep in each group.
    struct KeepRule {
        std::optional<DuplicateSelection::AgeRule> age;
        std::string folder;  // resolved, when a folder is kept
    };
    // What became of one copy, as the output says it.
    enum class Fate { Listed, Keep, Move, Kept, Moved, Skipped, Failed };
    struct CopyOutcome {
        Fate fate = Fate::Listed;
        std::string reason;  // why it was skipped or failed
    };
    static const char* fate_word(Fate fate);

    bool parse_min_size(const std::string& text, std::uint64_t& bytes);
    bool check_options(const Request& request);
    // The folders, checked and resolved; exit status in `status` when false.
    bool resolve_roots(DiskCleaner& cleaner, const Request& request, std::vector<std::string>& roots, int& status);
    bool parse_keep(const std::string& text, KeepRule& rule);
    // The copies to move: per group, those the rule does not keep. A group
    // with no copy in the kept folder keeps every copy.
    DuplicateSelection choose(std::vector<DuplicateGroup> groups, const KeepRule& rule);
    // Moves them as a clean of the window does, journaled under the
    // category's `name`.
    std::vector<DuplicateRemover::CopyResult> move_chosen(const DuplicateSelection& selection,
                                                          const std::vector<std::string>& roots,
                                                          const std::string& name);
    std::vector<std::vector<CopyOutcome>> outcomes(const DuplicateSelection& selection, const Request& request,
                                                   const std::vector<DuplicateRemover::CopyResult>& moves) const;
    int report(const DuplicateSelection& selection, const std::vector<std::vector<CopyOutcome>>& fates,
               const Request& request, const KeepRule& rule);
    // What the search found and what became of it, figures included.
    struct Totals {
        std::int64_t redundant = 0, moved = 0, skipped = 0, failed = 0;
        std::uint64_t redundant_bytes = 0, moved_bytes = 0;
    };
    // The JSON document, written a group at a time: a search of a million
    // files never holds it whole.
    void write_json(const DuplicateSelection& selection, const std::vector<std::vector<CopyOutcome>>& fates,
                    const Request& request, const Totals& totals);

    PlatformServices& platform_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace sorvane
