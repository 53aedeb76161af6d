#pragma once

#include "ByteTotal.h"
#include "CleanerRecords.h"
#include "DuplicateFinder.h"
#include "EmptyFolderRules.h"
#include "PlatformServices.h"
#include "PreciousFolders.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace sorvane {

class DirectoryWalk;

// One row of the fixed category table.
struct Category {
    const char* key;
    const char* name;   // display name: emoji, one blank, the label
    bool system_only;   // offered only when the selected drive is C:\ .
};

// The fourteen categories, in the one order used everywhere.
const std::vector<Category>& category_table();

// A category that is measured and shown but never cleaned (large files):
// it adds nothing to what a clean can free.
bool is_report_only(const std::string& key);

using ScanResult = Result<ScanSummary>;
using CleanResult = Result<CleanSummary>;

// The cleaning engine: drives, the category table, one scan per category and
// a clean for all but large and duplicate files. An object is used by one thread; only
// cancel_scan() may be called from another.
class DiskCleaner {
public:
    using ProgressCallback = std::function<void(std::int64_t file_count, double total_mb)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using ItemSink = std::function<void(const ScanItem&)>;

    explicit DiskCleaner(PlatformServices& platform = platform_services());
    DiskCleaner(const DiskCleaner&) = delete;
    DiskCleaner& operator=(const DiskCleaner&) = delete;

    // --- drives and categories ---------------------------------------------
    const std::vector<std::string>& all_drives() const { return all_drives_; }
    const std::string& c_drive() const { return c_drive_; }
    const std::string& current_drive() const { return current_drive_; }
    bool scan_canceled() const { return scan_canceled_.load(); }

    std::vector<std::string> get_all_drives();
    void set_current_drive(const std::string& drive);
    // Raises the cancel flag: every scan that runs or starts after it stops
    // at its next check, until reset_scan_cancel(). Callable from any thread.
    void cancel_scan();
    // Lowers it again. A scan worker does this once, when its run begins, so
    // that a cancel arriving at any later moment of the run stops it; the
    // scans themselves leave the flag alone, except scan_large_files() when
    // called directly (see there).
    void reset_scan_cancel();
    std::vector<std::pair<std::string, std::string>> get_categories() const;
    std::string get_category_name(const std::string& key) const;
    bool is_system_drive(const std::string& drive) const;

    // --- scans ----------------------------------------------------------------
    ScanResult scan_temp_files(const std::string& drive_letter = {});
    ScanResult scan_prefetch();
    ScanResult scan_recycle_bin();
    ScanResult scan_downloads();
    ScanResult scan_thumbnails();
    ScanResult scan_windows_logs();
    ScanResult scan_browser_cache();
    ScanResult scan_system_cache();
    ScanResult scan_old_updates();
    // The user's folder on the system drive, the whole drive otherwise;
    // never the recycle bins, the system's and the programs' folders or any
    // AppData. Each copy found says whether a category's clean would remove
    // it and whether it lies in the user's own folders. Cancelled by
    // cancel_scan().
    ScanResult scan_duplicate_files(const std::string& drive_letter = {});
    // The groups of identical files below `roots` (full paths of folders,
    // resolved), searched as the duplicate category searches: the recycle
    // bins, the system's and the programs' folders at a drive root and
    // every AppData below a root are never entered, and each copy says
    // whether a category's clean would remove it and whether it lies in the
    // user's own folders. Cancelled by cancel_scan().
    DuplicateFinder::Outcome find_duplicates(const std::vector<std::string>& roots, std::uint64_t min_size = 1);
    // Whether a path is or lies in a place that search never enters, for
    // a root named by the user: copies there are not the user's to move.
    bool duplicate_search_leaves(const std::string& path);
    // The empty folders of the user's own area that the clean would remove
    // (see find_empty_folders), counted and handed to the item sink;
    // cancelled by cancel_scan().
    ScanResult scan_empty_folders();
    ScanResult scan_software_cache();
    ScanResult scan_memory_dumps();
    // Called directly, it first forgets a cancel meant for an earlier scan
    // (a scan of its own); through scan_category() it does not. A file whose
    // content is (partly) elsewhere, a cloud placeholder, is measured by what
    // of it lies on this disk, not by the length it shows: a placeholder
    // takes no room and is no large file.
    ScanSummary scan_large_files(const std::string& drive_letter = {}, const ProgressCallback& callback = {});
    // The scan of one category the way a scan of the user's selection runs
    // it: `temp`, `large_files` and `duplicate_files` on `drive_letter` (the large-file scan
    // reporting to `callback`), the others on their fixed locations. An
    // unknown key measures nothing. A raised cancel flag is honoured, never
    // lowered.
    ScanResult scan_category(const std::string& key, const std::string& drive_letter,
                             const ProgressCallback& callback = {});

    // The drive roots a category's locations lie on, sorted: where its scan
    // on `drive_letter` acts or, with `cleaning`, where its clean acts. The
    // system's own folders lie on the system drive whatever drive is
    // selected; the user's folders on the drive of the profile. Empty when
    // the category acts nowhere (large files are never removed).
    std::vector<std::string> category_drives(const std::string& key, const std::string& drive_letter, bool cleaning);

    // --- cleaning -------------------------------------------------------------
    // Asks the clean that runs to stop before its next removal, and every
    // clean of this object after it to remove nothing: what went stays gone.
    // Callable from any thread.
    void stop_clean() { clean_stopped_.store(true); }
    bool clean_stopped() const { return clean_stopped_.load(); }
    ScanResult get_category_info(const std::string& key);
    CleanSummary clean_category(const std::string& key);
    CleanResult clean_temp_files();
    CleanResult clean_prefetch();
    CleanResult clean_recycle_bin();
    CleanResult clean_downloads();
    CleanResult clean_thumbnails();
    CleanResult clean_windows_logs();
    CleanResult clean_browser_cache();
    CleanResult clean_system_cache();
    CleanResult clean_old_updates();
    CleanResult clean_software_cache();
    CleanResult clean_memory_dumps();
    // Removes the folders of set_empty_folders_found() that
    // find_empty_folders() still gives, deepest first.
    CleanResult clean_empty_folders();

    // The folders the empty-folder clean would remove now, deepest first:
    // those of the home (AppData and the other folders the rules leave
    // alone not entered) that hold nothing, or only such folders, and that
    // no rule keeps, nor holds a kept one (see EmptyFolderRules; a folder a
    // link in the home leads to is kept too). None when the home is missing
    // or is no single user's folder (a drive, Users, the system...).
    std::vector<std::string> find_empty_folders();
    // The folders that were empty when the user was shown what would go:
    // the items of the scan the clean follows, or find_empty_folders() taken
    // before anything else of the same clean ran. Only these are removed,
    // and only while they are still empty: a folder emptied since (by the
    // same clean moving duplicates away, say) stays. Until it is given, the
    // empty-folder clean removes nothing.
    void set_empty_folders_found(const std::vector<std::string>& paths);

    // One place where a category's clean removes files, resolved where it
    // really lies now: a folder (or, for `item`, a single file), how far the
    // clean reaches in it and which files it takes. `takes` is null for all
    // files; it judges a file by name, size and time. With `as_now` an
    // age rule (old downloads) is applied as it stands today; without it, a
    // file that would go once old enough is taken too.
    struct CleanedLocation {
        enum class Reach { Entries, Tree, Item };
        std::string key;   // the category
        std::string path;  // resolved, Windows form
        Reach reach = Reach::Tree;
        std::function<bool(const DirEntry&)> takes;
    };
    // Every category's places, in table order; a place that is missing now
    // is left out. What the cleans act on and what others are told they
    // would act on come from this one list.
    std::vector<CleanedLocation> cleaned_locations(bool as_now);

    // Why the user may not move `path` (absolute, normalised) to the recycle
    // bin by hand, from the space map; nullopt when it may go. Never what
    // lies in the system's or the programs' folders at a drive root or in a
    // recycle bin; never a folder that is, or holds, a folder no clean may
    // empty (a drive, Users, a profile, the home, AppData, a known folder
    // itself), while the user's own folders inside a known folder may go.
    std::optional<std::string> map_removal_refusal(const std::string& path, bool folder);
    // The folders of map_removal_refusal's first rule on the drives of
    // `paths`, each as named and where it lies: everything below one stays.
    std::vector<std::string> map_removal_kept_folders(const std::vector<std::string>& paths);

    // Every scan hands each item it counts to `sink`, in the scan's order,
    // until the sink is cleared. The items of a category add up to exactly
    // its count and bytes.
    void set_item_sink(ItemSink sink) { item_sink_ = std::move(sink); }
    // Told where a duplicate search stands, between its stages (it can take
    // long: every candidate is read).
    using DuplicateProgress = std::function<void(std::size_t files_listed, std::size_t candidates,
                                                 bool reading_whole)>;
    void set_duplicate_progress(DuplicateProgress sink) { duplicate_progress_ = std::move(sink); }

    // Told once per drive, as the large-file scan starts on it, how the drive
    // is listed: from its own table (`from_table`), or by the walk, and then
    // why not from the table.
    using ListingSink = std::function<void(const std::string& drive, bool from_table, const std::string& walk_reason)>;
    void set_listing_sink(ListingSink sink) { listing_sink_ = std::move(sink); }
    // The same, once for each whole drive a duplicate search lists.
    void set_duplicate_listing_sink(ListingSink sink) { duplicate_listing_sink_ = std::move(sink); }

    // Tests pin "now" (the 30-day cut-off).
    void set_clock(Clock clock) { clock_ = std::move(clock); }
    // Where the engine's few console lines go (standard output unless a
    // caller needs that stream for itself, as sorvane-cli --json does).
    void set_console(std::ostream& out) { console_ = &out; }
    std::ostream& console() { return *console_; }

private:
    enum class WalkOrder { TopDown, BottomUp };
    using FileFilter = std::function<bool(const DirEntry&)>;

    // Files found (or removed) and their bytes; for a clean also the files
    // that stayed. Every clean counts through record(), so that no removal
    // that failed is reported as done or left out of the failures.
    struct Tally {
        std::int64_t count = 0;
        ByteTotal bytes;
        std::int64_t failed = 0;
        void add(std::uint64_t size) { ++count; bytes.add(size); }
        // One removal's outcome, whatever the reason it failed (a refusal, a
        // file held open by another program, a vanished file...).
        // A file the user chose to keep is neither.
        void record(const Status& removal, std::uint64_t size)
        {
            if (removal)
                add(size);
            else if (!removal.error().excluded && !removal.error().not_attempted)
                ++failed;
        }
    };
    static ScanSummary scan_summary(const Tally& tally);
    static CleanSummary clean_summary(const Tally& tally);

    std::string system_path(const std::string& relative) const;    // <system>\relative
    std::optional<std::string> home_path(const std::string& relative) const;  // <home>\relative

    // A category location as every scan and clean takes it: normalised once
    // ("." and "..", doubled separators), then resolved by the platform, so
    // that links in the folders above it are followed the way the system
    // follows them and the location itself never is. The scans and the
    // cleans both start from this one folder. nullopt when the location is
    // not absolute, is missing or a link, lies on no drive, or is (or
    // resolves to) a drive root, which is never a category's location.
    std::optional<std::string> resolve_location(const std::optional<std::string>& path);
    // The same, for a location that must be a folder.
    std::optional<std::string> resolve_directory(const std::optional<std::string>& path);
    // A path as named and, when it differs, where it really lies; nothing
    // for a path that is not absolute.
    std::vector<std::string> both_forms(const std::optional<std::string>& path);
    std::vector<std::string> both_forms(const std::vector<std::string>& paths);
    // The folders that no clean empties: the home folder, the profiles'
    // folder, the system's Windows folder and the user's known folders, in
    // their resolved forms too.
    PreciousFolders precious_folders();
    // The folders that hold profiles: the system's, and the parent of each
    // form of the home.
    std::vector<std::string> profile_folders(const KnownFolders& known, const std::vector<std::string>& homes);
    // Why an existing folder must not be emptied, from its place and the
    // names of its own subfolders; nullopt when it may be.
    std::optional<PreciousFolders::Finding> precious_finding(const PreciousFolders& precious,
                                                             const std::string& folder);

    // What lies at a location, looked at without following it: nullopt when
    // nothing is there or it cannot be queried. A link reports itself as a
    // Link, so a location that is a link never counts as a directory.
    std::optional<FileInfo> location_info(const std::string& path);
    bool is_directory(const std::string& path);

    // One place a category's clean removes files from: the location (as
    // named; it is resolved where it is used), how far the clean reaches
    // there and which files it takes. The cleans act on these places and on
    // nothing else, and whoever must know what a clean would take (the
    // choice of the duplicate copy to keep) asks the same list.
    struct CleanedPlace {
        enum class Reach {
            Entries,  // the regular files directly in the folder
            Tree,     // every file below the folder
            Item,     // the location itself, a file
        };
        std::optional<std::string> location;
        Reach reach = Reach::Tree;
        FileFilter filter;                // which files, by name; null: all
        bool aging = false;               // only files older than thirty days, as they age
        const char* held_by = nullptr;    // a program that holds it open while it runs ("chrome.exe")
        const char* program = nullptr;    // that program's name for the log ("Chrome")
    };
    // The places of a category's clean, in the order it cleans them; none for
    // a category that removes no files. `report_skipped`: a temporary-files
    // location refused as precious is said on the console.
    std::vector<CleanedPlace> cleaned_places(const std::string& key, bool report_skipped = true);
    // The files of a place that its clean takes now.
    FileFilter clean_filter(const CleanedPlace& place) const;
    // The cache folders of every profile in a browser's profiles folder (as
    // named, below the home): a Chromium browser's profiles as its "Local
    // State" and its folder name them, every folder of Firefox's local one.
    std::vector<std::string> browser_cache_locations(const std::string& profiles_folder, bool chromium);
    // The whole of a small regular file, read without following a link;
    // nullopt when it is missing, bigger than `max_bytes` or unreadable.
    std::optional<std::string> read_small_file(const std::string& path, std::size_t max_bytes);
    // The files of each place of a category: the direct entries of an Entries
    // place (a folder that exists but cannot be listed fails the clean), the
    // files below a Tree place walked in `order`.
    Status remove_from_places(const std::string& key, WalkOrder order, Tally& tally);
    // Notes on each copy whether a category's clean would remove it (with no
    // regard to its age: a copy in Downloads goes once it is old enough) and
    // whether it lies in the user's own folders.
    void mark_copy_places(std::vector<DuplicateGroup>& groups);
    // Where the duplicate category searches for a drive: the user's folder
    // on the system drive, the whole drive elsewhere; none without a home.
    std::vector<std::string> duplicate_search_roots(const std::string& drive);
    // The folders a duplicate search never enters, for these roots.
    std::vector<std::string> duplicate_search_exclusions(const std::vector<std::string>& roots);

    // Filters shared by a category's scan and its clean.
    static bool is_prefetch_file(const DirEntry& entry);
    static bool is_thumbnail_cache(const DirEntry& entry);
    static bool is_log_file(const DirEntry& entry);
    // Entries modified strictly before "now minus 30 days" in local time;
    // "now" is taken once, when the filter is made.
    FileFilter older_than_thirty_days() const;

    // The common measuring rule over a walked location (missing: nothing).
    void measure_tree(const std::optional<std::string>& location, WalkOrder order, const FileFilter& filter,
                      Tally& tally);
    // The same over the regular files directly in a location. A location that
    // exists but cannot be listed is an error.
    Status measure_direct(const std::optional<std::string>& location, const FileFilter& filter, Tally& tally);
    // The common removal rule: each selected file whose size is known is
    // removed and counted; a file that stays counts as failed and skips
    // that file alone.
    void remove_in_tree(const std::optional<std::string>& location, WalkOrder order, const FileFilter& filter,
                        Tally& tally);
    Status remove_direct(const std::optional<std::string>& location, const FileFilter& filter, Tally& tally);
    void remove_selected(const std::string& dir_path, const std::vector<DirEntry>& files, const FileFilter& filter,
                         Tally& tally);

    Result<std::vector<std::string>> temp_scan_locations(const std::string& drive);
    std::vector<std::string> temp_clean_locations(bool report_skipped = true);
    void clean_temp_location(const std::string& location, Tally& tally);
    // Removes a cache tree with its root, deepest first, counting what went.
    void remove_cache_tree(const std::string& location, Tally& tally);
    // A walk for removing: one thread, with details, ended by stop_clean().
    DirectoryWalk removal_walk();

    // Hands a counted item to the sink, if anyone asked for items.
    void emit_item(const std::string& dir_path, const DirEntry& file);
    void emit_item(ScanItem item);
    // Removes every file below a location (read-only ones too, their mode
    // untouched); with `prune_emptied`, the subfolders the clean empties go too.
    // Links are left where they are. What cannot be removed is counted as
    // failed. The location itself always stays.
    void empty_location(const std::optional<std::string>& location, bool prune_emptied, Tally& tally);
    // The home folder where it really lies, when the empty-folder scan and
    // clean may walk it; otherwise nullopt, with the reason in `refused`
    // when the home is a folder that is no single user's own.
    std::optional<std::string> empty_folder_home(std::optional<PreciousFolders::Finding>& refused);
    EmptyFolderRules empty_folder_rules(const std::string& home);
    std::vector<std::string> find_empty_folders(const std::string& home, bool cancellable);
    // A path as named and where it finally leads, for keeping what a
    // setting or a link points at.
    std::vector<std::string> named_and_final(const std::optional<std::string>& path);
    // Whether a program of this executable name runs for the user, by one
    // snapshot taken at the start of a clean.
    static bool program_running(const std::vector<std::string>& running, const std::string& executable);
    // The large-file scan without touching the cancel flag.
    ScanSummary find_large_files(const std::string& drive_letter, const ProgressCallback& callback);
    // The bytes of a file whose content is partly elsewhere that lie on this
    // disk; 0 when the platform cannot tell.
    std::uint64_t bytes_here(const std::string& path);

    PlatformServices& platform_;
    Clock clock_;
    ItemSink item_sink_;
    DuplicateProgress duplicate_progress_;
    ListingSink listing_sink_;
    ListingSink duplicate_listing_sink_;
    std::ostream* console_;
    std::vector<std::string> all_drives_;
    std::string c_drive_;
    std::string current_drive_;
    std::atomic<bool> scan_canceled_{false};
    std::atomic<bool> clean_stopped_{false};
    std::unordered_set<std::string> empty_folders_found_;
};

}  // namespace sorvane
