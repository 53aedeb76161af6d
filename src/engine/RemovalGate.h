#pragma once

#include "FoldedPathSet.h"
#include "PlatformServices.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace sorvane {

class CleanJournal;

// The system as a clean sees it. Every removal a clean makes can reach the
// system only through here, whichever category's rule asked for it, so this
// is the one place that
//  - keeps what the user chose to keep: a path on the exclusion list, or
//    anything below it, is refused (SysError::excluded) and never touched,
//    and an item of the recycle bin that was there or holds such a path
//    stays in the bin;
//  - writes each removal, and each failure, to the journal;
//  - stops: once stop() is called, no removal passes any more
//    (SysError::not_attempted), whatever is still running;
//  - tells whoever follows the clean of each removal it let through.
// Everything else is passed through unchanged; without a journal and
// exclusions it is a plain pass-through.
//
// Keep it complete: every operation of PlatformServices is forwarded
// explicitly, so that none falls back to a default meant for another system.
class RemovalGate final : public PlatformServices {
public:
    explicit RemovalGate(PlatformServices& inner);

    void set_journal(CleanJournal* journal) { journal_ = journal; }
    CleanJournal* journal() const { return journal_; }
    // Windows paths to keep, each with everything below it. Each is resolved
    // once, here, through the inner platform (see ExclusionResolver), so
    // that it is kept however the clean spells it; letters are compared as
    // the system compares them (fold_case): when in doubt, keep. Returns the
    // paths that name nothing, on disk or in the recycle bin; they are kept
    // all the same.
    std::vector<std::string> set_exclusions(const std::vector<std::string>& paths);
    bool is_excluded(const std::string& path) const;

    // From any thread: every removal from now on is refused untried.
    void stop() { stopped_.store(true); }
    bool stopped() const { return stopped_.load(); }
    // Told, on the cleaning thread, after each removal of a file (or a link,
    // or a copy moved to the bin) or of a folder that it let through,
    // whether the item went. A folder that is not empty yet is no removal.
    enum class Removed { file, folder };
    using RemovalObserver = std::function<void(Removed kind, bool went)>;
    void set_removal_observer(RemovalObserver observer) { observer_ = std::move(observer); }

    Result<std::vector<std::string>> list_drive_roots() override;
    bool drive_exists(const std::string& root) override;
    bool drive_enumeration_available() override;
    Result<bool> is_elevated() override;
    Status set_dpi_awareness() override;
    Result<DiskUsage> query_disk_usage(const std::string& root) override;
    void use_utf8_console() override;
    std::vector<std::string> fonts_without_outlines() override;
    std::vector<std::string> configuration_warnings() override;

    bool recycle_bin_available() override;
    Result<RecycleBinListing> list_recycle_bin() override;
    Result<RecycleBinEmptying> empty_recycle_bin(const RecycleBinFilter& may_go) override;
    std::vector<std::string> recycle_bin_folders() override;
    Result<std::vector<std::string>> running_programs() override;

    Status open_with_default_app(const std::string& native_path) override;
    Status show_in_folder(const std::string& path) override;

    std::optional<std::string> environment_variable(const std::string& name) override;
    std::optional<std::string> home_directory() override;
    std::string system_temp_directory() override;
    KnownFolders known_folders() override;
    Result<std::string> executable_directory() override;
    Status set_working_directory(const std::string& native_path) override;
    Result<std::string> user_data_directory() override;
    Status create_directories(const std::string& native_path) override;

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override;
    Result<FileInfo> file_info(const std::string& path) override;
    Result<std::uint64_t> bytes_on_disk(const std::string& path) override;
    Status remove_file(const std::string& path) override;
    Status remove_directory(const std::string& path) override;
    Status clear_read_only(const std::string& path) override;
    Result<std::string> resolve_location(const std::string& path) override;
    Result<std::string> resolve_path(const std::string& path) override;
    bool environment_variable_set(const std::string& name) override;
    std::optional<std::string> windows_path_of(const std::string& host_path) override;
    Result<std::unique_ptr<ReadableFile>> open_for_reading(const std::string& path) override;
    std::unique_ptr<FileReader> file_reader() override;
    // Moving a copy to the bin is a removal from its place: it is journaled
    // and kept copies are refused like any other removal.
    Status move_to_recycle_bin(const std::string& path) override;
    // The journal's own file: no removal, nothing to keep or to journal.
    Result<std::unique_ptr<AppendFile>> open_append_file(const std::string& native_folder,
                                                         const std::string& name) override;
    // Reading a drive's table removes nothing: passed through.
    WholeDriveListing list_whole_drive(const std::string& root, const std::atomic<bool>* cancel) override;

private:
    // Why a removal must not reach the system: the clean was stopped, or
    // the path is one to keep.
    std::optional<SysError> refusal(const std::string& path) const;
    std::optional<SysError> exclusion_refusal(const std::string& path) const;
    void observe(Removed kind, const Status& outcome);
    // A file's removal, or its move to the bin, as every clean makes it:
    // refused when it must be, journaled, followed.
    Status journaled_removal(const std::string& path, bool to_bin);
    // Whether an item of the bin must stay: it was, or holds, a kept path.
    bool keeps_bin_item(const RecycleBinItem& item) const;
    std::vector<std::string> not_in_the_bin(std::vector<std::string> paths);
    // Writes what emptying the bins removed and left, item by item where the
    // listings allow it.
    void journal_emptied_bin(const Result<RecycleBinListing>& before, const RecycleBinEmptying& emptied,
                             const RecycleBinFilter& filter);

    PlatformServices& inner_;
    CleanJournal* journal_ = nullptr;
    FoldedPathSet exclusions_;
    std::atomic<bool> stopped_{false};
    RemovalObserver observer_;
};

}  // namespace sorvane
