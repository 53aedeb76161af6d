#pragma once

#include "FileIdentity.h"
#include "FileTime.h"
#include "Result.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

class AppendFile;           // AppendFile.h
class FileReader;           // FileReader.h
class ReadableFile;         // ReadableFile.h
struct WholeDriveListing;  // VolumeListing.h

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
    // Filled only when the listing was asked for details, for files and
    // directories (Link and Other entries carry them only where the listing
    // brings them at no cost, and then describe the entry itself).
    // stat_ok false: the size/time query failed or was not made.
    bool stat_ok = false;
    std::uint64_t size = 0;
    FileTime mtime;  // modification time
    bool read_only = false;
    // The content is not (all) on this disk: a cloud placeholder (OneDrive
    // and the like) or a file moved to offline storage. Opening or reading
    // it would fetch it over the network, so nothing reads it to compare,
    // and it takes no room here. Windows sets the attributes that say so;
    // the Linux stand-in has no such files and always leaves it false.
    bool content_remote = false;
    // With details, from the listing itself as well (never a query per
    // entry): the bytes the file system holds for a file or a folder's own
    // listing (its clusters or blocks; a sparse file's holes and a cloud
    // placeholder's content take none), and the file's identity, which all
    // its names (hard links) share. `links`: how many names the file has,
    // 0 where the listing cannot tell (Windows').
    std::uint64_t allocated = 0;
    bool identity_known = false;
    FileIdentity identity;
    std::uint32_t links = 0;
    // Another volume or drive is mounted here: a leaf the walk never enters
    // (type Other on the Linux stand-in, Link on Windows). Set with or
    // without details.
    bool mount_point = false;
};

struct FileInfo {
    EntryType type = EntryType::File;
    std::uint64_t size = 0;
    FileTime mtime;  // modification time
    bool read_only = false;
    bool content_remote = false;  // as in DirEntry
};

struct DiskUsage {
    std::uint64_t total = 0;
    std::uint64_t used = 0;  // total - free
    std::uint64_t free = 0;  // every free byte of the volume, not just the caller's quota
};

struct RecycleBinItem {
    // Where the item lies inside the bin: a Windows path where the bin lies
    // on a drive, else the host's own path.
    std::string path;
    std::optional<std::uint64_t> size;   // its original size; empty when it cannot be read
    // Where it was before it was deleted (folder and name, Windows form),
    // when the bin says so: the name its owner knows it by.
    std::optional<std::string> original_path = std::nullopt;
    // A folder deleted whole (its size is its tree's), not a single file.
    bool folder = false;
    // When it was deleted, where the bin says so.
    std::optional<FileTime> deleted = std::nullopt;
};

// The content of the bins of all drives. A bin that cannot be read leaves
// only its own content unknown: the items of the others are still listed.
struct RecycleBinListing {
    std::vector<RecycleBinItem> items;
    std::vector<SysError> unreadable;  // one per bin whose content is unknown
};

// What emptying the bins did: the items that went and those that stayed.
struct RecycleBinEmptying {
    std::int64_t removed = 0;          // items removed entirely
    std::uint64_t removed_bytes = 0;   // their original sizes (unknown sizes add nothing)
    std::int64_t failed = 0;           // items that stayed, and bins that could not be read
    std::int64_t kept = 0;             // items left alone because they were not to go
    std::optional<SysError> error;     // the first reason something stayed
};

// The folders the system keeps for the current user, each where the system
// says it lies now: a folder the user moved is given where it went. Windows
// form; a folder the system cannot name, or one that lies on no drive, is
// left out. Whether it exists does not matter: callers compare places.
struct KnownFolders {
    // The user's own files: Desktop, Documents, Downloads, Pictures, Music,
    // Videos and the other folders of that kind, OneDrive.
    std::vector<std::string> personal;
    // Where programs keep the user's settings and data: AppData's Roaming,
    // Local and LocalLow.
    std::vector<std::string> program_data;
    // The folder that holds every user's profile ("C:\Users"): each folder
    // in it is someone's profile.
    std::vector<std::string> profiles;
};

// Whether an item of the bin may go. Asked of each item before anything is
// removed, with its place in the bin and its original place (its size may
// be left out).
using RecycleBinFilter = std::function<bool(const RecycleBinItem&)>;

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
    // The installed font families that the system's own text drawing can
    // neither outline nor measure although they map characters to glyphs: a
    // colour emoji font made of bitmaps only, say. Qt's native Windows font
    // engine crashes on such a font as soon as it falls back to it, so the
    // window then draws its text with Qt's FreeType engine. Empty where the
    // question does not arise (the Linux stand-in draws with FreeType).
    virtual std::vector<std::string> fonts_without_outlines() { return {}; }
    // A fault in those settings that leaves the platform nothing to work on
    // (a drive map that is set but names no usable drive). The console
    // programs stop with it, touching nothing; nullopt when there is none.
    virtual std::optional<std::string> configuration_error() { return std::nullopt; }

    // --- recycle bin (optional facility) -----------------------------------
    virtual bool recycle_bin_available() = 0;
    // An error means nothing could be read at all.
    virtual Result<RecycleBinListing> list_recycle_bin() = 0;
    // Empties the bins of all drives: no confirmation, no progress window, no
    // sound. Only the items that `may_go` allows are removed (all of them
    // when it is empty); the others stay and are counted as kept. Reports
    // what went and what stayed; an error means the bins could not even be
    // looked at, and then nothing was removed.
    virtual Result<RecycleBinEmptying> empty_recycle_bin(const RecycleBinFilter& may_go) = 0;
    // The folders that hold the recycle bins (of every user the system can
    // tell) on the drives, in Windows form: Windows keeps "$Recycle.Bin"
    // (older systems "RECYCLER", "RECYCLED") at each drive root; the Linux
    // stand-in keeps the home trash and each drive's ".Trash" and
    // ".Trash-<uid>" folders. A folder may be named whether or not it exists;
    // one that lies on no drive is left out. What lies in them was deleted
    // already: a search for the user's files must never offer it as a copy
    // worth keeping. Works when the recycle-bin facility is missing too.
    virtual std::vector<std::string> recycle_bin_folders() = 0;

    // --- running programs ---------------------------------------------------
    // The executable file names ("chrome.exe" on Windows, "chrome" on Linux)
    // of the programs running for the current user: on Windows the processes
    // of this session, on Linux the processes this user owns. Each name once
    // per process, in no particular order; callers compare without case.
    virtual Result<std::vector<std::string>> running_programs() = 0;

    // Opens a file with the application associated with its type; no shell
    // parses the path. Does not wait for the application. Takes a path of the
    // host system (see below).
    virtual Status open_with_default_app(const std::string& native_path) = 0;
    // Opens the file manager on the folder holding `path` (a Windows-form path,
    // as everywhere in this interface), with the item selected where the system
    // can do that. Returns at once; the file manager runs on its own. `path`
    // must be absolute and on a drive, with no "." or ".." components; a drive
    // root opens itself. An item that is gone still opens its folder, with
    // nothing selected; a folder that is gone is an error, and then nothing
    // is started.
    virtual Status show_in_folder(const std::string& path) = 0;

    // --- environment and well-known folders ----------------------------------
    // An environment variable as a usable value: unset, empty-after-translation
    // or pointing at no drive all yield nullopt. Paths come back in Windows form.
    virtual std::optional<std::string> environment_variable(const std::string& name) = 0;
    virtual std::optional<std::string> home_directory() = 0;
    virtual std::string system_temp_directory() = 0;
    virtual KnownFolders known_folders() = 0;
    // The process's own places, as paths of the host system (the same thing on
    // Windows; native paths on Linux, where the program itself usually lies on
    // no mapped drive).
    virtual Result<std::string> executable_directory() = 0;
    virtual Status set_working_directory(const std::string& native_path) = 0;
    // The folder for this user's own files of the program, for when the
    // program's folder takes none (an install under Program Files): on
    // Windows %LOCALAPPDATA%\Sorvane, on the stand-in $XDG_STATE_HOME/sorvane
    // or, without an absolute XDG_STATE_HOME, ~/.local/state/sorvane. A path
    // of the host system; the folder may not exist yet (nothing is made
    // here). An error when the user's folders are unknown.
    virtual Result<std::string> user_data_directory() = 0;
    // Makes a folder of the host system with its missing parents; those it
    // makes on the stand-in only the user may enter. An existing folder (or
    // a link to one) is fine.
    virtual Status create_directories(const std::string& native_path) = 0;

    // --- file system --------------------------------------------------------
    // Lists a directory without following anything. Names without a Windows
    // form (a native name holding a backslash) are left out. With details the
    // entries carry size, time and attributes. A listing that fails part-way
    // fails as a whole. Safe to call from several threads at once (walks read
    // with a pool of threads).
    virtual Result<std::vector<DirEntry>> list_directory(const std::string& path,
                                                         bool with_details) = 0;
    // Information about the path itself; a link is reported as a Link.
    virtual Result<FileInfo> file_info(const std::string& path) = 0;
    // How many bytes of the file's content lie on this disk, as the file
    // system allocates them, never more than its length: all of them for an
    // ordinary file, none for a cloud placeholder, some for one fetched in
    // part (see DirEntry::content_remote). Asked without reading or fetching
    // anything; of a file that would be fetched merely by being opened, none.
    // A link is measured itself, never its target.
    virtual Result<std::uint64_t> bytes_on_disk(const std::string& path) = 0;
    // Removes a file, or a link of any kind (symbolic link, junction, other
    // reparse point, to a file or to a folder): the link itself, never its
    // target. A real directory is refused. A read-only file is removed too,
    // and no file's attributes or mode change on the way (another name of
    // the same file, elsewhere, keeps them; a removal that fails leaves
    // them as they were).
    virtual Status remove_file(const std::string& path) = 0;
    // Removes an empty directory, or a link/junction to a directory (the link only).
    virtual Status remove_directory(const std::string& path) = 0;
    // Clears the read-only attribute (gives the owner write permission).
    // Removal does not need it (see remove_file).
    virtual Status clear_read_only(const std::string& path) = 0;
    // Where a location really lies, found the way the system finds any path
    // a program opens: links and junctions in the folders above it are
    // followed, the location itself is not. Gives the location's final path
    // in Windows form (drive letter, long names). An error when nothing is
    // there, when the location itself is a link of any kind (it counts as
    // missing), when it is neither a folder nor a file, or when it lies where
    // no drive letter reaches. Everything below the result is then reached
    // without following anything, so what is measured there is what is removed.
    // `path` must be absolute and normalised (no "." or ".." components).
    virtual Result<std::string> resolve_location(const std::string& path) = 0;
    // Where a path leads when a program opens it: every link and junction on
    // the way followed, the last one included. Gives the final path in
    // Windows form (drive letter, long names, the letter case on disk). An
    // error when nothing is there or when it lies where no drive letter
    // reaches. Only for recognising a path given by the user (what to keep);
    // nothing is ever walked or removed from its result.
    // `path` must be absolute and normalised (no "." or ".." components).
    virtual Result<std::string> resolve_path(const std::string& path) = 0;
    // The Windows form of a path of the host system, as a folder picker of
    // the system gives it ("C:/Users/me" on Windows, "/home/me" on the Linux
    // stand-in, through the drive map); nullopt when it lies on no drive.
    // Nothing is read: only the text is translated.
    virtual std::optional<std::string> windows_path_of(const std::string& host_path) = 0;
    // Whether an environment variable is present at all, even set to nothing
    // (environment_variable() gives nullopt for both).
    virtual bool environment_variable_set(const std::string& name) = 0;

    // --- file contents and the bin for one file --------------------------------
    // Opens a regular file for reading. A link of any kind is refused, never
    // followed; so is anything that is not a regular file, and a file whose
    // content is not on this disk (see DirEntry::content_remote), which is
    // never fetched to be read.
    virtual Result<std::unique_ptr<ReadableFile>> open_for_reading(const std::string& path) = 0;
    // A reader for one thread that opens many files, each as
    // open_for_reading() would (see FileReader).
    virtual std::unique_ptr<FileReader> file_reader() = 0;
    // Moves one file (or a link, itself) into the recycle bin of its drive, so
    // that the user can restore it: never a permanent removal, never a copy.
    // Where the bin would not keep it (too large for the bin, a drive whose
    // bin removes at once, a system that cannot say), the file stays and the
    // error says so.
    virtual Status move_to_recycle_bin(const std::string& path) = 0;

    // --- files the program writes -----------------------------------------------
    // Opens the file `name` in the host folder `native_folder` for appending,
    // making it when missing (the folder must exist). Nothing is followed
    // and nothing waits: a link of that name is refused, never followed, and
    // so is anything that is not a regular file (a pipe, a device). A folder
    // that takes no file here (no permission, a read-only drive) gives an
    // error with permission_denied set.
    virtual Result<std::unique_ptr<AppendFile>> open_append_file(const std::string& native_folder,
                                                                 const std::string& name) = 0;

    // --- a whole drive at once ---------------------------------------------------
    // The fastest listing of a whole drive that this system allows, for those
    // who would otherwise walk all of it: the drive's NTFS master file table,
    // read in one sequential pass (on Windows when the process is elevated; on
    // the Linux stand-in when the drive's folder is the root of an ntfs-3g
    // mount whose source can be read). Otherwise (another file system, no
    // elevation, a damaged table, any fault) it holds no table and says why,
    // and the caller walks the drive. `root` is a drive root ("C:"). A
    // raised `cancel` ends the reading with no table.
    virtual WholeDriveListing list_whole_drive(const std::string& root, const std::atomic<bool>* cancel) = 0;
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
