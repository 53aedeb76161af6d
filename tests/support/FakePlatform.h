#pragma once

#include "PlatformServices.h"
#include "VolumeListing.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvane::testing {

// A PlatformServices for tests. It forwards to a real implementation (the
// "inner" one) but
//  - maps drive letters onto fixture folders: with 'C' mapped to a folder,
//    "C:\Windows\Prefetch" is that folder's "Windows\Prefetch";
//  - answers environment variables, home and temp folder from its own table
//    (everything unset unless a test sets it), never from the process; as
//    on the real platforms, a variable set to nothing reads as unset;
//  - injects the faults that root cannot produce with chmod: a folder that
//    cannot be listed, a size that cannot be read, a refused removal, a
//    recycle bin that is missing or fails, a failing drive enumeration...
// Fault tables are keyed by the path as the engine passes it.
class FakePlatform : public PlatformServices {
public:
    explicit FakePlatform(std::unique_ptr<PlatformServices> inner = make_test_inner_platform());

    // The real platform the fake forwards to: on Linux a drive map "C=/",
    // whatever SORVANE_DRIVES says; on Windows the system itself.
    static std::unique_ptr<PlatformServices> make_test_inner_platform();
    PlatformServices& inner() { return *inner_; }

    // --- set-up -----------------------------------------------------------
    void map_drive(char letter, const std::string& inner_folder);  // inner folder in Windows form
    // A network share "\\server\share" standing for an inner folder, as a
    // UNC path reaches a share on Windows.
    void map_share(const std::string& unc_root, const std::string& inner_folder);
    void set_env(const std::string& name, std::optional<std::string> value);
    void set_home(std::optional<std::string> home) { home_ = std::move(home); }
    void set_system_temp(std::string path) { system_temp_ = std::move(path); }
    // The folders known_folders() names (none unless a test sets them); as on
    // the real platforms, one that lies on none of the fake's drives is left out.
    KnownFolders known;

    std::set<std::string> unlistable;           // list_directory fails (permission denied)
    std::set<std::string> size_unreadable;      // size/time of these files cannot be read
    std::set<std::string> removal_refused;      // remove_* fails with permission denied
    std::set<std::string> removal_failing;      // remove_* fails with another error (locked)
    std::set<std::string> clear_read_only_refused;
    bool drive_enumeration_missing = false;
    bool drive_enumeration_fails = false;
    std::optional<std::vector<std::string>> drive_roots;  // overrides the mapped letters
    std::optional<Result<bool>> elevated;       // default: not elevated
    std::map<std::string, Result<DiskUsage>> disk_usage;  // by root; others go to the inner platform
    bool recycle_bin_missing = false;
    // Nothing can be read: listing and emptying both fail as a whole, and
    // emptying removes nothing (as when the real ones cannot look at a bin).
    bool recycle_bin_list_fails = false;
    // The shell's "empty" fails: every item stays, the error names the bin.
    bool recycle_bin_empty_fails = false;
    // When set, the bin holds these items (emptying takes out those it
    // removed, and leaves, as kept, those its filter does not let go;
    // moving a file to the bin removes it and adds it here); otherwise the
    // inner platform's bin is used.
    std::optional<std::vector<RecycleBinItem>> recycle_bin_items;
    std::set<std::string> recycle_bin_kept;          // item paths whose removal fails
    std::vector<std::string> recycle_bin_unreadable;  // bins whose content cannot be read
    // Called once the fake's bin has been emptied: lets a test make the
    // next listing fail, as a bin can fail to be read at any moment.
    std::function<void()> after_recycle_bin_emptied;
    // The program's folder (host path) when set; otherwise the real one. A
    // clean writes its journal there, so tests point it into their scratch tree.
    std::optional<std::string> program_folder;
    // The user's own folder for the program's files (host path) when set;
    // otherwise it is unknown, an error, as on a system that cannot name the
    // user's folders: no test writes into the real one.
    std::optional<std::string> user_data_folder;
    // Host folders in which open_append_file is refused (permission denied),
    // as the program's folder under Program Files refuses a user who is not
    // elevated; root can be refused nothing by chmod.
    std::set<std::string> append_refused;
    // Host folders in which a file opens for appending but every append
    // fails, as on a full disk.
    std::set<std::string> append_failing;
    // The programs the fake reports as running for the user, as the system
    // would name them ("chrome.exe"); none unless a test says so, whatever
    // runs on the machine the tests run on.
    std::vector<std::string> running;
    bool running_programs_fail = false;
    // Ask the real system instead (for tests that start a program of their own).
    bool real_running_programs = false;

    // Files whose content is in the cloud (as Windows marks a placeholder):
    // listed and queried with content_remote set, refused by
    // open_for_reading as the Windows platform refuses them.
    std::set<std::string> content_remote;
    // What bytes_on_disk reports of some files, as Windows would of a
    // placeholder fetched in part (the stand-in's files are all on disk).
    std::map<std::string, std::uint64_t> bytes_on_local_disk;
    std::set<std::string> open_refused;        // open_for_reading fails (permission denied)
    std::set<std::string> read_failing;        // opens, but every read fails (a bad sector)
    std::set<std::string> recycle_refused;     // move_to_recycle_bin fails (permission denied)
    // Called (one call at a time) with the path before each open_for_reading
    // goes to the real file: lets a test change a file between two stages.
    std::function<void(const std::string& path)> before_open;

    // The file manager cannot be started: show_in_folder fails, showing nothing.
    bool show_in_folder_fails = false;

    // list_whole_drive gives no table, with this reason (as a system that
    // does not allow it: not elevated, another file system...).
    std::optional<std::string> whole_drive_refused;
    // The table list_whole_drive gives for a drive root ("C:\"), as the
    // system reads it from the drive: a test makes it to agree with the
    // fixture's files (names, kinds, folders) and says what the disk
    // cannot show (attributes, clusters held).
    std::map<std::string, VolumeListing> whole_drive_tables;
    // list_whole_drive reads the table of every drive from the drive's
    // folder as it is at the call, as the system reads an NTFS drive's own
    // table: each folder's entries in name order, what the real listing
    // shows of each (a link, a mount point, a pipe as leaves; hard links
    // under one number), the files of content_remote marked with the
    // attribute Windows gives a placeholder and holding what
    // bytes_on_local_disk says (nothing, else). size_unreadable has no say
    // there: the table holds every size.
    bool whole_drive_from_disk = false;

    std::vector<std::string> opened_paths() const;
    // The paths show_in_folder showed, in the order asked (failures not included).
    std::vector<std::string> shown_paths() const;
    int list_calls() const;
    // How often open_for_reading was asked for a file of content_remote.
    int remote_open_attempts() const;

    // --- PlatformServices -----------------------------------------------------
    Result<std::vector<std::string>> list_drive_roots() override;
    bool drive_exists(const std::string& root) override;
    bool drive_enumeration_available() override;
    Result<bool> is_elevated() override;
    Status set_dpi_awareness() override;
    Result<DiskUsage> query_disk_usage(const std::string& root) override;
    bool recycle_bin_available() override;
    Result<RecycleBinListing> list_recycle_bin() override;
    Result<RecycleBinEmptying> empty_recycle_bin(const RecycleBinFilter& may_go) override;
    // The folders the real platform names for the fake's drives: on Linux
    // the Trash folders (the home trash where XDG_DATA_HOME or HOME puts it,
    // when that lies on one of the drives), on Windows "$Recycle.Bin" and the
    // older names at each root.
    std::vector<std::string> recycle_bin_folders() override;
    Result<std::vector<std::string>> running_programs() override;
    Status open_with_default_app(const std::string& native_path) override;
    // As on the real platforms: an error, and nothing shown, for a path that
    // is relative or on none of the fake's drives, or whose folder is gone.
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
    // What bytes_on_local_disk says of the path, else the inner platform's answer.
    Result<std::uint64_t> bytes_on_disk(const std::string& path) override;
    Status remove_file(const std::string& path) override;
    Status remove_directory(const std::string& path) override;
    Status clear_read_only(const std::string& path) override;
    // Resolved by the inner platform and mapped back onto the fake's drives;
    // a place that lies on none of them (a share included) has no drive-letter
    // path and is missing, as on Windows.
    Result<std::string> resolve_location(const std::string& path) override;
    // The same way: resolved by the inner platform, mapped back.
    Result<std::string> resolve_path(const std::string& path) override;
    bool environment_variable_set(const std::string& name) override;
    // The inner platform's Windows form, put back onto the fake's drives.
    std::optional<std::string> windows_path_of(const std::string& host_path) override;
    Result<std::unique_ptr<ReadableFile>> open_for_reading(const std::string& path) override;
    // Opens each file through open_for_reading() (this object's, as a test's
    // subclass may have it), so that every fault above reaches the readers too.
    std::unique_ptr<FileReader> file_reader() override;
    Status move_to_recycle_bin(const std::string& path) override;
    Result<std::unique_ptr<AppendFile>> open_append_file(const std::string& native_folder,
                                                         const std::string& name) override;
    // A drive mapped onto a whole drive of the inner platform is that drive:
    // its table, when the inner platform has one (entries name no paths, so
    // nothing needs translating). A drive mapped onto a folder has none, as
    // a folder that is not the root of a volume has none on either system.
    WholeDriveListing list_whole_drive(const std::string& root, const std::atomic<bool>* cancel) override;

    // The inner path for a path of the fake's drives; nullopt off every drive.
    std::optional<std::string> translate(const std::string& path) const;

    // The fake's drive path for an inner path; nullopt when it lies on no drive.
    std::optional<std::string> untranslate(const std::string& inner_path);

private:
    std::optional<SysError> removal_fault(const std::string& path) const;
    WholeDriveListing table_from_disk(const std::string& root, const std::string& inner_root);

    std::unique_ptr<PlatformServices> inner_;
    std::map<char, std::string> drives_;
    std::map<std::string, std::string> shares_;
    std::map<std::string, std::optional<std::string>> env_;
    std::optional<std::string> home_;
    std::string system_temp_;
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
    std::vector<std::string> shown_;
    int list_calls_ = 0;
    int remote_opens_ = 0;
};

// A SysError as the system would give it for "permission denied".
SysError permission_denied_error(const std::string& path);

}  // namespace sorvane::testing
