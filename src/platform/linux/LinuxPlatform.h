#pragma once

#include "DriveMap.h"
#include "PlatformServices.h"

namespace sorvane {

// The Linux stand-in for the Windows operations: drives come from the drive
// map, the recycle bin is the freedesktop.org Trash, and every removal is made
// relative to directory handles opened without following links.
class LinuxPlatform : public PlatformServices {
public:
    // The drive map from SORVANE_DRIVES.
    LinuxPlatform();
    explicit LinuxPlatform(DriveMap map);

    const DriveMap& drive_map() const { return map_; }

    Result<std::vector<std::string>> list_drive_roots() override;
    bool drive_exists(const std::string& root) override;
    bool drive_enumeration_available() override;
    Result<bool> is_elevated() override;
    Status set_dpi_awareness() override;
    std::vector<std::string> configuration_warnings() override { return warnings_; }
    std::optional<std::string> configuration_error() override { return map_.error(); }
    Result<DiskUsage> query_disk_usage(const std::string& root) override;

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
    // The folders of $XDG_CONFIG_HOME/user-dirs.dirs as the personal ones;
    // the XDG data, config, cache and state folders and ~/.local as the
    // programs' (LinuxKnownFolders.cpp).
    KnownFolders known_folders() override;
    Result<std::string> executable_directory() override;
    Status set_working_directory(const std::string& native_path) override;
    Result<std::string> user_data_directory() override;                  // LinuxUserData.cpp
    Status create_directories(const std::string& native_path) override;  // LinuxUserData.cpp

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override;
    Result<FileInfo> file_info(const std::string& path) override;
    Result<std::uint64_t> bytes_on_disk(const std::string& path) override;
    Status remove_file(const std::string& path) override;
    Status remove_directory(const std::string& path) override;
    Status clear_read_only(const std::string& path) override;
    Result<std::string> resolve_location(const std::string& path) override;
    Result<std::string> resolve_path(const std::string& path) override;
    std::optional<std::string> windows_path_of(const std::string& host_path) override;
    bool environment_variable_set(const std::string& name) override;
    Result<std::unique_ptr<ReadableFile>> open_for_reading(const std::string& path) override;  // LinuxReadableFile.cpp
    std::unique_ptr<FileReader> file_reader() override;                                       // LinuxFileReader.cpp
    Status move_to_recycle_bin(const std::string& path) override;                             // LinuxTrashMove.cpp
    Result<std::unique_ptr<AppendFile>> open_append_file(const std::string& native_folder,
                                                         const std::string& name) override;  // LinuxAppendFile.cpp
    WholeDriveListing list_whole_drive(const std::string& root,
                                       const std::atomic<bool>* cancel) override;                // LinuxWholeDrive.cpp

    // The Trash folders this stand-in treats as the recycle bin, as native
    // paths: the home trash first, then each drive's, those that exist.
    std::vector<std::string> trash_directories() const;

private:
    // Declared before the map: reading the map fills it, and members are
    // built in the order they are declared.
    std::vector<std::string> warnings_;
    DriveMap map_;
};

}  // namespace sorvane
