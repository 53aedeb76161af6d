#pragma once

#include "PlatformServices.h"

namespace sorvane {

class CleanJournal;

// The system as a clean sees it, with every removal written to the journal:
// a removal can reach the system only through here, so none can go
// unrecorded, whichever category's rule asked for it. Everything else is
// passed through unchanged. Without a journal it is a plain pass-through.
//
// Keep it complete: every operation of PlatformServices is forwarded
// explicitly, so that none falls back to a default meant for another system.
class JournalingPlatform final : public PlatformServices {
public:
    explicit JournalingPlatform(PlatformServices& inner);

    void set_journal(CleanJournal* journal) { journal_ = journal; }
    CleanJournal* journal() const { return journal_; }

    Result<std::vector<std::string>> list_drive_roots() override;
    bool drive_exists(const std::string& root) override;
    bool drive_enumeration_available() override;
    Result<bool> is_elevated() override;
    Status set_dpi_awareness() override;
    Result<DiskUsage> query_disk_usage(const std::string& root) override;
    void use_utf8_console() override;
    std::vector<std::string> configuration_warnings() override;

    bool recycle_bin_available() override;
    Result<std::vector<RecycleBinItem>> list_recycle_bin() override;
    Status empty_recycle_bin() override;

    Status open_with_default_app(const std::string& native_path) override;

    std::optional<std::string> environment_variable(const std::string& name) override;
    std::optional<std::string> home_directory() override;
    std::string system_temp_directory() override;
    Result<std::string> executable_directory() override;
    Status set_working_directory(const std::string& native_path) override;

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override;
    Result<FileInfo> file_info(const std::string& path) override;
    Status remove_file(const std::string& path) override;
    Status remove_directory(const std::string& path) override;
    Status clear_read_only(const std::string& path) override;

private:
    PlatformServices& inner_;
    CleanJournal* journal_ = nullptr;
};

}  // namespace sorvane
