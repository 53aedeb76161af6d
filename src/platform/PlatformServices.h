#pragma once

#include "Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

class ReadableFile;  // ReadableFile.h

// Every path that crosses this interface is a Windows path in UTF-8:
// "C:\Users\me\AppData\Local\Temp", components joined by single backslashes,
// drive roots written "C:\". Each implementation translates at the call.

enum class EntryType {
    File,       // a regular file
    Directory,  // a real directory on the same volume: the walk may enter it
    Link,       // symbolic link, junction or any other reparse point: never entered or followed
    Other,      // device, socket, a mount of another volume...: listed, never entered or counted
};

struct DirEntry {
    std::string name;
    EntryType type = EntryType::File;
    // Filled only when the listing was asked for details (and for Link entries
    // they describe the link itself). stat_ok false: the size/time query failed.
    bool stat_ok = false;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;  // modification time, nanoseconds since 1970-01-01 UTC
    bool read_only = false;
};

struct FileInfo {
    EntryType type = EntryType::File;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    bool read_only = false;
};

struct DiskUsage {
    std::uint64_t total = 0;
    std::uint64_t used = 0;  // total - free
    std::uint64_t free = 0;  // every free byte of the volume, not just the caller's quota
};

struct RecycleBinItem {
    std::string path;                    // where the item lies inside the bin
    std::optional<std::uint64_t> size;   // its original size; empty when it cannot be read
};

// The operating system as the rest of the program sees it. One implementation
// is compiled in (Win32, or the Linux stand-in driven by SORVANE_DRIVES); tests
// replace it with a fake that injects faults.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // --- drives and the process -------------------------------------------
    // Drive roots in letter order. Optional facility: an error means "missing",
    // the caller then probes A..Z with drive_exists().
    virtual Result<std::vector<std::string>> list_drive_roots() = 0;
    virtual bool drive_exists(const std::string& root) = 0;
    virtual bool drive_enumeration_available() = 0;
    virtual Result<bool> is_elevated() = 0;
    virtual Status set_dpi_awareness() = 0;
    virtual Result<DiskUsage> query_disk_usage(const std::string& root) = 0;
    // Makes the console show UTF-8 output as text (Chinese, emoji).
    virtual void use_utf8_console() {}
    // Problems found in the platform's own settings (a malformed drive map),
    // for the console programs to show.
    virtual std::vector<std::string> configuration_warnings() { return {}; }

    // --- recycle bin (optional facility) -----------------------------------
    virtual bool recycle_bin_available() = 0;
    virtual Result<std::vector<RecycleBinItem>> list_recycle_bin() = 0;
    // Empties the bins of all drives: no confirmation, no progress window, no sound.
    virtual Status empty_recycle_bin() = 0;

    // Opens a file with the application associated with its type; no shell
    // parses the path. Does not wait for the application. Takes a path of the
    // host system (see below).
    virtual Status open_with_default_app(const std::string& native_path) = 0;

    // --- environment and well-known folders ----------------------------------
    // An environment variable as a usable value: unset, empty-after-translation
    // or pointing at no drive all yield nullopt. Paths come back in Windows form.
    virtual std::optional<std::string> environment_variable(const std::string& name) = 0;
    virtual std::optional<std::string> home_directory() = 0;
    virtual std::string system_temp_directory() = 0;
    // The process's own places, as paths of the host system (the same thing on
    // Windows; native paths on Linux, where the program itself usually lies on
    // no mapped drive).
    virtual Result<std::string> executable_directory() = 0;
    virtual Status set_working_directory(const std::string& native_path) = 0;

    // --- file system --------------------------------------------------------
    // Lists a directory without following anything. Names without a Windows
    // form (a native name holding a backslash) are left out. With details the
    // entries carry size, time and attributes.
    virtual Result<std::vector<DirEntry>> list_directory(const std::string& path,
                                                         bool with_details) = 0;
    // Information about the path itself; a link is reported as a Link.
    virtual Result<FileInfo> file_info(const std::string& path) = 0;
    // Removes a file, or a link of any kind (symbolic link, junction, other
    // reparse point, to a file or to a folder): the link itself, never its
    // target. A real directory is refused.
    virtual Status remove_file(const std::string& path) = 0;
    // Removes an empty directory, or a link/junction to a directory (the link only).
    virtual Status remove_directory(const std::string& path) = 0;
    // Clears the read-only attribute (gives the owner write permission).
    virtual Status clear_read_only(const std::string& path) = 0;

    // --- file contents and the bin for one file --------------------------------
    // Opens a regular file for reading. A link of any kind is refused, never
    // followed; so is anything that is not a regular file.
    virtual Result<std::unique_ptr<ReadableFile>> open_for_reading(const std::string& path) = 0;
    // Moves one file (or a link, itself) into the recycle bin of its drive, so
    // that the user can restore it: never a permanent removal, never a copy.
    virtual Status move_to_recycle_bin(const std::string& path) = 0;
};

// The process-wide instance. Tests may swap it (see ScopedPlatformOverride)
// before any engine object or worker exists.
PlatformServices& platform_services();

// The implementation compiled for this system.
std::unique_ptr<PlatformServices> make_native_platform();

// For tests: installs another instance for the lifetime of the guard.
class ScopedPlatformOverride {
public:
    explicit ScopedPlatformOverride(PlatformServices& replacement);
    ~ScopedPlatformOverride();
    ScopedPlatformOverride(const ScopedPlatformOverride&) = delete;
    ScopedPlatformOverride& operator=(const ScopedPlatformOverride&) = delete;

private:
    PlatformServices* previous_;
};

}  // namespace sorvane
