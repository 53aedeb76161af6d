/*
 * Forwards each platform request to Win32 and hands failures back as Result, Status or an empty
 * value. Paths arrive as UTF-8 and are converted on each call, and the class adds no fields of its
 * own, so no call prepares another. The working directory, DPI awareness and console code page are
 * process-wide, so setting them affects every thread.
 */
#pragma once

#include "PlatformServices.h"

namespace sorvane {

// The Windows implementation: wide-character Win32 calls on extended-length
// paths, removals through handles pinned to the requested path, and the
// shell's recycle bin.
class Win32Platform : public PlatformServices {
public:
    Result<std::vector<std::string>> list_drive_roots() override;
    bool drive_exists(const std::string& root) override;
    bool drive_enumeration_available() override;
    Result<bool> is_elevated() override;
    Status set_dpi_awareness() override;
    Result<DiskUsage> query_disk_usage(const std::string& root) override;
    void use_utf8_console() override;
    std::vector<std::string> fonts_without_outlines() override;

    bool recycle_bin_available() override;
    Result<RecycleBinListing> list_recycle_bin() override;
    Result<RecycleBinEmptying> empty_recycle_bin(const RecycleBinFilter& may_go) override;
    // Empty also when the drives cannot be listed, so an empty result does not prove there are
    // none.
    std::vector<std::string> recycle_bin_folders() override;
    Result<std::vector<std::string>> running_programs() override;

    Status open_with_default_app(const std::string& native_path) override;
    Status show_in_folder(const std::string& path) override;  // Win32ShowInFolder.cpp

    // A variable set to nothing gives nullopt, as an unset one does; environment_variable_set
    // tells them apart.
    std::optional<std::string> environment_variable(const std::string& name) override;
    std::optional<std::string> home_directory() override;
    std::string system_temp_directory() override;
    KnownFolders known_folders() override;  // Win32KnownFolders.cpp
    // The buffer doubles from 260 to 8320 characters over six tries; a longer path fails with
    // ERROR_INSUFFICIENT_BUFFER.
    Result<std::string> executable_directory() override;
    Status set_working_directory(const std::string& native_path) override;
    Result<std::string> user_data_directory() override;                  // Win32UserData.cpp
    Status create_directories(const std::string& native_path) override;  // Win32UserData.cpp

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override;
    Result<FileInfo> file_info(const std::string& path) override;
    // The smaller of allocated and logical size: a 10-byte file in a 4096-byte cluster counts 10.
    Result<std::uint64_t> bytes_on_disk(const std::string& path) override;
    Status remove_file(const std::string& path) override;
    Status remove_directory(const std::string& path) override;
    Status clear_read_only(const std::string& path) override;
    // Refuses a path whose last component is a link, where resolve_path follows it.
    Result<std::string> resolve_location(const std::string& path) override;
    Result<std::string> resolve_path(const std::string& path) override;
    // Works on the text alone, without touching the disk: "c:/Users/me/" gives "C:\Users\me", and
    // "c:" gives "C:\".
    std::optional<std::string> windows_path_of(const std::string& host_path) override;
    bool environment_variable_set(const std::string& name) override;
    Result<std::unique_ptr<ReadableFile>> open_for_reading(const std::string& path) override;  // Win32ReadableFile.cpp
    // Each file opened on its own: a handle of the drive kept between them
    // would save CreateFileW nothing.
    std::unique_ptr<FileReader> file_reader() override;                                       // Win32ReadableFile.cpp
    Status move_to_recycle_bin(const std::string& path) override;                             // Win32RecycleOne.cpp
    Result<std::unique_ptr<AppendFile>> open_append_file(const std::string& native_folder,
                                                         const std::string& name) override;  // Win32AppendFile.cpp
    WholeDriveListing list_whole_drive(const std::string& root,
                                       const std::atomic<bool>* cancel) override;                // Win32WholeDrive.cpp
};

}  // namespace sorvane
