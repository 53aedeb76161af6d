/*
 * Simulates a machine with drives, shares, a recycle bin and an environment of the test's
 * choosing, on top of a real inner platform. A typical file call first looks for a fault the test
 * has set for that path, then translates the path into the inner platform's folders, passes the
 * call on, and puts the caller's own path into an error that comes back. Locations the inner
 * platform resolves go the opposite way through untranslate. Drives and faults are looked up at
 * the time of each call, so they must be set before the code under test runs. The mutex guards the
 * recorded calls and counters; fault sets such as open_refused are read without it and should not
 * change while other threads use the fake.
 */
#include "FakePlatform.h"

#include "AppendFile.h"
#include "ContainingFolder.h"
#include "VolumeListing.h"
#include "PlatformFileReader.h"
#include "ReadableFile.h"

#include <algorithm>
#include <cctype>
#include <functional>

#ifdef _WIN32
#include "Win32BinFolders.h"
#else
#include "LinuxPlatform.h"
#endif

namespace sorvane::testing {

namespace {

SysError make_error(const std::string& path, int code, const std::string& message, bool permission)
{
    SysError e;
    e.path = path;
    e.code = code;
    e.message = message;
    e.permission_denied = permission;
    return e;
}

// A real open file whose reads fail, as on a bad sector.
class FailingReads : public ReadableFile {
public:
    FailingReads(std::unique_ptr<ReadableFile> inner, std::string path)
        : inner_(std::move(inner)), path_(std::move(path)) {}
    Result<FileInfo> info() override { return inner_->info(); }
    FileIdentity identity() const override { return inner_->identity(); }
    // Info and identity come from the real file, so opening and examining it succeed and the fault
    // shows at the first read.
    Result<std::size_t> read_at(std::uint64_t, void*, std::size_t) override
    {
        return make_error(path_, 23, "Data error (cyclic redundancy check).", false);
    }

private:
    std::unique_ptr<ReadableFile> inner_;
    std::string path_;
};

// A real file open for appending whose appends fail, as on a full disk.
class FailingAppends : public AppendFile {
public:
    explicit FailingAppends(std::unique_ptr<AppendFile> inner) : inner_(std::move(inner)) {}
    // Locking, size and renaming still work on the real file; nothing is written to it here.
    Status append(const std::string&) override
    {
        return make_error(inner_->path(), 28, "No space left on device", false);
    }
    Result<bool> try_lock() override { return inner_->try_lock(); }
    void unlock() override { inner_->unlock(); }
    Result<bool> still_named() override { return inner_->still_named(); }
    Result<std::uint64_t> size() override { return inner_->size(); }
    Status rename_to(const std::string& name) override { return inner_->rename_to(name); }
    const std::string& path() const override { return inner_->path(); }

private:
    std::unique_ptr<AppendFile> inner_;
};

}  // namespace

SysError permission_denied_error(const std::string& path)
{
    return make_error(path, 13, "Permission denied", true);
}

FakePlatform::FakePlatform(std::unique_ptr<PlatformServices> inner) : inner_(std::move(inner)) {}

std::unique_ptr<PlatformServices> FakePlatform::make_test_inner_platform()
{
#ifdef _WIN32
    return make_native_platform();
#else
    // Drive C is the whole Linux file tree here, so the folders given to map_drive and map_share
    // are written as paths on C.
    return std::make_unique<LinuxPlatform>(DriveMap::parse("C=/"));
#endif
}

void FakePlatform::map_drive(char letter, const std::string& inner_folder)
{
    // Letters are stored in upper case, as translate looks them up. The cast is needed because
    // toupper is undefined for negative char values. Mapping a letter again replaces its folder.
    drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = inner_folder;
}

void FakePlatform::map_share(const std::string& unc_root, const std::string& inner_folder)
{
    shares_[unc_root] = inner_folder;
}

void FakePlatform::set_env(const std::string& name, std::optional<std::string> value)
{
    // An empty optional marks the variable as unset; an empty string is kept as a value, which
    // environment_variable and environment_variable_set treat differently.
    env_[name] = std::move(value);
}

namespace {

// Paths compare without regard to case on Windows, byte by byte in the C library's locale, and
// exactly elsewhere.
bool same_text(const std::string& a, const std::string& b)
{
#ifdef _WIN32
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
#else
    return a == b;
#endif
}

// `path` is `folder` or lies below it; gives what follows the folder ("" or "\a\b").
std::optional<std::string> below(const std::string& path, std::string folder)
{
    // Without its final backslash a root compares like other folders, and the rest keeps its
    // leading one: "C:\a\b" below "C:\a" gives "\b", and "C:\a" below "C:\" gives "\a".
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    if (path.size() < folder.size() || !same_text(path.substr(0, folder.size()), folder))
        return std::nullopt;
    if (path.size() == folder.size())
        return std::string();
    // The match must end at a separator, or "C:\ab" would count as lying below "C:\a".
    if (path[folder.size()] != '\\')
        return std::nullopt;
    return path.substr(folder.size());
}

}  // namespace

// Turns a path of the fake into one of the inner platform. With D mapped to "C:\t\d", "d:\x\y"
// becomes "C:\t\d\x\y" and "D:\" becomes "C:\t\d". Shares are tried first, since a UNC path has no
// drive letter to look up. A path on no mapped drive or share gives nullopt, which the callers
// report as a path that was not found.
std::optional<std::string> FakePlatform::translate(const std::string& path) const
{
    for (const auto& share : shares_) {
        if (const auto rest = below(path, share.first)) {
            std::string base = share.second;
            if (!base.empty() && base.back() == '\\')
                base.pop_back();
            return base + *rest;
        }
    }
    if (path.size() < 2 || path[1] != ':')
        return std::nullopt;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    const auto it = drives_.find(letter);
    if (it == drives_.end())
        return std::nullopt;
    std::string rest = path.substr(2);
    if (!rest.empty() && rest[0] == '\\')
        rest.erase(0, 1);
    // The mapped folder is returned as given: a final backslash matters for a drive root, since
    // "C:" alone does not name the root folder.
    if (rest.empty())
        return it->second;
    std::string base = it->second;
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    return base + "\\" + rest;
}

// Gives a copy made under the lock, so the caller can walk through it while other threads still
// add entries.
std::vector<std::string> FakePlatform::opened_paths() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

std::vector<std::string> FakePlatform::shown_paths() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
}

// Counts refused and failed listings too, because list_directory adds one before it checks the
// path.
int FakePlatform::list_calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return list_calls_;
}

// Counts opens of files marked content_remote. Those named in open_refused as well are turned away
// earlier and not counted.
int FakePlatform::remote_open_attempts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return remote_opens_;
}

// A forced failure comes first, then the test's own list, and otherwise one root for each mapped
// letter, such as "D:\". Shares have no root here.
Result<std::vector<std::string>> FakePlatform::list_drive_roots()
{
    if (drive_enumeration_fails)
        return make_error("", 1, "drive enumeration failed", false);
    if (drive_roots)
        return *drive_roots;
    std::vector<std::string> roots;
    for (const auto& d : drives_)
        roots.push_back(std::string(1, d.first) + ":\\");
    return roots;
}

// When drive_roots is set, it alone decides, by exact text, and the disk is not asked. Otherwise
// the drive must be mapped to a folder that exists.
bool FakePlatform::drive_exists(const std::string& root)
{
    if (drive_roots) {
        for (const auto& r : *drive_roots) {
            if (r == root)
                return true;
        }
        return false;
    }
    const auto t = translate(root);
    if (!t)
        return false;
    auto info = inner_->file_info(*t);
    return info && info->type == EntryType::Directory;
}

bool FakePlatform::drive_enumeration_available()
{
    return !drive_enumeration_missing;
}

Result<bool> FakePlatform::is_elevated()
{
    // Without a setting the answer is false, so results do not depend on the account that runs the
    // tests.
    if (elevated)
        return *elevated;
    return false;
}

Status FakePlatform::set_dpi_awareness()
{
    return {};
}

Result<DiskUsage> FakePlatform::query_disk_usage(const std::string& root)
{
    const auto it = disk_usage.find(root);
    if (it != disk_usage.end())
        return it->second;
    const auto t = translate(root);
    if (!t)
        return make_error(root, 3, "The system cannot find the path specified.", false);
    // The first two characters of the translated path are the inner drive: "C:\t\d" leads to a
    // query for "C:\". The numbers are therefore those of the real volume, not of the mapped
    // folder.
    return inner_->query_disk_usage(t->substr(0, 2) + "\\");
}

bool FakePlatform::recycle_bin_available()
{
    return !recycle_bin_missing;
}

namespace {

SysError unreadable_bin_error(const std::string& bin)
{
    return make_error(bin, 20, "Not a directory", false);
}

}  // namespace

Result<RecycleBinListing> FakePlatform::list_recycle_bin()
{
    // A forced failure wins. Without recycle_bin_items the inner platform's bin is listed, and
    // recycle_bin_unreadable has no effect.
    if (recycle_bin_list_fails)
        return make_error("recycle bin", 5, "recycle bin cannot be read", false);
    if (!recycle_bin_items)
        return inner_->list_recycle_bin();
    RecycleBinListing listing;
    listing.items = *recycle_bin_items;
    for (const std::string& bin : recycle_bin_unreadable)
        listing.unreadable.push_back(unreadable_bin_error(bin));
    return listing;
}

std::vector<std::string> FakePlatform::recycle_bin_folders()
{
    auto roots = list_drive_roots();
    if (!roots)
        return {};
#ifdef _WIN32
    return win32::recycle_bin_folders_on(*roots);
#else
    // The stand-in itself, over a drive map of the fake's drives.
    const auto* linux_inner = dynamic_cast<const LinuxPlatform*>(inner_.get());
    // An inner platform of another kind has no drive map to rebuild, so it answers for itself.
    if (!linux_inner)
        return inner_->recycle_bin_folders();
    std::string map_text;
    for (const std::string& root : *roots) {
        const auto inner_folder = translate(root);
        const auto native = inner_folder ? linux_inner->drive_map().to_native(*inner_folder) : std::nullopt;
        // Collects the drives in the form DriveMap parses: a drive D whose native folder is /t/d
        // adds "D=/t/d;". A root without a native folder is left out.
        if (native)
            map_text += root.substr(0, 1) + "=" + *native + ";";
    }
    if (map_text.empty())
        return {};
    return LinuxPlatform(DriveMap::parse(map_text).resolved()).recycle_bin_folders();
#endif
}

// Without recycle_bin_items the work goes to the inner platform, unless a failure is forced. With
// them, the fake's list is emptied item by item. For three items, of which the filter holds back
// one and recycle_bin_kept names another, the result is kept 1, failed 1 and removed 1.
Result<RecycleBinEmptying> FakePlatform::empty_recycle_bin(const RecycleBinFilter& may_go)
{
    if (recycle_bin_list_fails)
        return make_error("recycle bin", 5, "recycle bin cannot be read", false);
    if (!recycle_bin_items) {
        if (recycle_bin_empty_fails)
            return make_error("recycle bin", 5, "recycle bin cannot be emptied", false);
        return inner_->empty_recycle_bin(may_go);
    }
    RecycleBinEmptying result;
    // Counts each failure but stores the first error alone.
    const auto fail = [&result](const SysError& e) {
        ++result.failed;
        if (!result.error)
            result.error = e;
    };
    // The survivors are gathered apart, since changing the list while the loop runs over it would
    // invalidate the loop.
    std::vector<RecycleBinItem> stayed;
    for (const RecycleBinItem& item : *recycle_bin_items) {
        // The filter is asked first, so an item it holds back counts as kept even when emptying is
        // set to fail.
        if (may_go && !may_go(item)) {
            ++result.kept;
            stayed.push_back(item);
        } else if (recycle_bin_empty_fails) {
            fail(make_error("recycle bin", 5, "recycle bin cannot be emptied", false));
            stayed.push_back(item);
        } else if (recycle_bin_kept.count(item.path)) {
            fail(permission_denied_error(item.path));
            stayed.push_back(item);
        } else {
            ++result.removed;
            // An item of unknown size adds nothing to the total.
            result.removed_bytes += item.size.value_or(0);
        }
    }
    // Unreadable bins count as failures after the items, so an item's error takes precedence as
    // the one reported.
    for (const std::string& bin : recycle_bin_unreadable)
        fail(unreadable_bin_error(bin));
    *recycle_bin_items = std::move(stayed);
    // Runs after the list has been replaced, so the hook sees the bin as it was left and may
    // change it. Emptying the inner platform's bin does not reach this point.
    if (after_recycle_bin_emptied)
        after_recycle_bin_emptied();
    return result;
}

Result<std::vector<std::string>> FakePlatform::running_programs()
{
    if (running_programs_fail)
        return make_error("process snapshot", 5, "Access is denied.", true);
    if (real_running_programs)
        return inner_->running_programs();
    // By default the test's own list is given, so the programs really running on the machine have
    // no influence.
    return running;
}

Status FakePlatform::open_with_default_app(const std::string& native_path)
{
    // Nothing is opened; the path is recorded for opened_paths and the call reports success.
    std::lock_guard<std::mutex> lock(mutex_);
    opened_.push_back(native_path);
    return {};
}

// The folder is checked before show_in_folder_fails, so a missing folder gives its own error even
// when that is set. A path is recorded on success alone, in the form the caller used.
Status FakePlatform::show_in_folder(const std::string& path)
{
    const auto folder = containing_folder(path);
    if (!folder)
        return make_error(path, 161, kNotADrivePath, false);
    const auto t = translate(*folder);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    // The real ones follow a link in the folder's place to its target, as
    // the file manager would; what a link points at is not looked at here.
    const auto info = inner_->file_info(*t);
    if (!info || (info->type != EntryType::Directory && info->type != EntryType::Link))
        return make_error(*folder, 3, "the folder no longer exists", false);
    if (show_in_folder_fails)
        return make_error(path, 2, "cannot start the file manager: The system cannot find the file specified.",
                          false);
    std::lock_guard<std::mutex> lock(mutex_);
    shown_.push_back(path);
    return {};
}

std::optional<std::string> FakePlatform::environment_variable(const std::string& name)
{
    const auto it = env_.find(name);
    // A variable set to an empty string is reported as having no value here, while
    // environment_variable_set still says it is set. The real environment is not consulted.
    if (it == env_.end() || !it->second || it->second->empty())
        return std::nullopt;
    return it->second;
}

bool FakePlatform::environment_variable_set(const std::string& name)
{
    const auto it = env_.find(name);
    return it != env_.end() && it->second.has_value();
}

std::optional<std::string> FakePlatform::home_directory()
{
    return home_;
}

std::string FakePlatform::system_temp_directory()
{
    return system_temp_;
}

KnownFolders FakePlatform::known_folders()
{
    const auto on_a_drive = [this](const std::vector<std::string>& paths) {
        std::vector<std::string> out;
        for (const std::string& p : paths) {
            // Keeps paths with a drive letter and a backslash whose drive is mapped. With D as the
            // sole drive, "C:\Users" is dropped, and so is a UNC path even when its share is
            // mapped.
            if (p.size() >= 3 && p[1] == ':' && p[2] == '\\' && translate(p))
                out.push_back(p);
        }
        return out;
    };
    return KnownFolders{on_a_drive(known.personal), on_a_drive(known.program_data), on_a_drive(known.profiles)};
}

Result<std::string> FakePlatform::executable_directory()
{
    if (program_folder)
        return *program_folder;
    return inner_->executable_directory();
}

Status FakePlatform::set_working_directory(const std::string& native_path)
{
    // The path is native already, so it skips the drive map; create_directories treats its path
    // the same way.
    return inner_->set_working_directory(native_path);
}

Result<std::string> FakePlatform::user_data_directory()
{
    if (user_data_folder)
        return *user_data_folder;
    // Without a folder set by the test this fails instead of asking the inner platform, so a test
    // does not end up in the real user's data.
    return make_error("%LOCALAPPDATA%", 2, "The system cannot find the file specified.", false);
}

Status FakePlatform::create_directories(const std::string& native_path)
{
    return inner_->create_directories(native_path);
}

// The lock covers the counter alone and is released before the disk is read, so listings can run
// in parallel.
Result<std::vector<DirEntry>> FakePlatform::list_directory(const std::string& path, bool with_details)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++list_calls_;
    }
    if (unlistable.count(path))
        return permission_denied_error(path);
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    auto entries = inner_->list_directory(*t, with_details);
    // Keeps the code and message but names the path the caller asked for; the inner path would
    // mean nothing to it.
    if (!entries)
        return SysError{path, entries.error().code, entries.error().message, entries.error().permission_denied};
    if (!size_unreadable.empty() || !content_remote.empty()) {
        // The sets hold full paths of the fake, so the folder and name are joined with one
        // backslash: "D:\" and "a" give "D:\a", "D:\x" and "a" give "D:\x\a".
        const std::string prefix = path.back() == '\\' ? path : path + "\\";
        for (DirEntry& e : *entries) {
            // The entry stays in the listing and is marked as one whose details could not be read.
            if (size_unreadable.count(prefix + e.name))
                e.stat_ok = false;
            // As Windows lists a placeholder: the listing's attributes say so.
            if (with_details && content_remote.count(prefix + e.name))
                e.content_remote = true;
        }
    }
    return entries;
}

Result<FileInfo> FakePlatform::file_info(const std::string& path)
{
    if (size_unreadable.count(path))
        return permission_denied_error(path);
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    auto info = inner_->file_info(*t);
    if (!info)
        return SysError{path, info.error().code, info.error().message, info.error().permission_denied};
    if (content_remote.count(path))
        info->content_remote = true;
    return info;
}

Result<std::uint64_t> FakePlatform::bytes_on_disk(const std::string& path)
{
    if (size_unreadable.count(path))
        return permission_denied_error(path);
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    // The real file is asked even when the test has set a number, so a missing file still fails.
    auto bytes = inner_->bytes_on_disk(*t);
    if (!bytes)
        return SysError{path, bytes.error().code, bytes.error().message, bytes.error().permission_denied};
    const auto set = bytes_on_local_disk.find(path);
    if (set == bytes_on_local_disk.end())
        return bytes;
    // As the real platforms say it: never more than the file's length.
    const auto info = inner_->file_info(*t);
    // A setting of 900 for a file of 500 bytes gives 500. If the length cannot be read, the
    // setting is used as it is.
    return info ? std::min(set->second, info->size) : set->second;
}

// The fault shared by remove_file and remove_directory: a refusal is marked as a permission error,
// a file in use is not. A path in both sets counts as refused.
std::optional<SysError> FakePlatform::removal_fault(const std::string& path) const
{
    if (removal_refused.count(path))
        return permission_denied_error(path);
    if (removal_failing.count(path))
        return make_error(path, 32, "The process cannot access the file because it is being used by another process.",
                          false);
    return std::nullopt;
}

Status FakePlatform::remove_file(const std::string& path)
{
    // Checked before the path is translated, so the disk stays untouched and the fault applies
    // even to a path that is not mapped.
    if (auto fault = removal_fault(path))
        return *fault;
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    return inner_->remove_file(*t);
}

Status FakePlatform::remove_directory(const std::string& path)
{
    if (auto fault = removal_fault(path))
        return *fault;
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    return inner_->remove_directory(*t);
}

Status FakePlatform::clear_read_only(const std::string& path)
{
    // Has a set of its own, so a test can refuse clearing the attribute without refusing the
    // removal.
    if (clear_read_only_refused.count(path))
        return permission_denied_error(path);
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    return inner_->clear_read_only(*t);
}

// The reverse of translate for drives; the longest matching folder wins. With C mapped to "C:\t"
// and D to "C:\t\d", the inner path "C:\t\d\x" gives "D:\x" and not "C:\d\x".
std::optional<std::string> FakePlatform::untranslate(const std::string& inner_path)
{
    std::optional<std::string> best;
    std::size_t best_length = 0;
    const auto consider = [&](const std::string& fake_root, const std::string& folder) {
        // The folder as mapped, and where it really lies.
        std::vector<std::string> forms = {folder};
        // A mapped folder may be reached through a link. Resolved paths then start with its real
        // location, which the mapped text would not match.
        if (auto real = inner_->resolve_location(folder))
            forms.push_back(*real);
        for (const std::string& form : forms) {
            const auto rest = below(inner_path, form);
            // On equal length the earlier match stays.
            if (!rest || (best && form.size() <= best_length))
                continue;
            best_length = form.size();
            // The rest starts with a backslash and a drive root ends with one, so one of the two
            // is dropped when they are joined.
            if (rest->empty())
                best = fake_root;
            else if (fake_root.back() == '\\')
                best = fake_root + rest->substr(1);
            else
                best = fake_root + *rest;
        }
    };
    for (const auto& d : drives_)
        consider(std::string(1, d.first) + ":\\", d.second);
    // A share has no drive letter: as on Windows, nothing resolves onto one.
    return best;
}

Result<std::string> FakePlatform::resolve_location(const std::string& path)
{
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    auto resolved = inner_->resolve_location(*t);
    if (!resolved)
        return SysError{path, resolved.error().code, resolved.error().message, resolved.error().permission_denied};
    // The inner answer is a location in the inner platform's folders; one that lies outside the
    // mapped drives has no name in the fake and becomes an error.
    auto back = untranslate(*resolved);
    if (!back)
        return make_error(path, 3, "the location lies on no drive", false);
    return *back;
}

std::optional<std::string> FakePlatform::windows_path_of(const std::string& host_path)
{
    const auto inner = inner_->windows_path_of(host_path);
    // Gives nullopt both when the inner platform knows no such path and when the path lies on none
    // of the fake's drives.
    return inner ? untranslate(*inner) : std::nullopt;
}

Result<std::string> FakePlatform::resolve_path(const std::string& path)
{
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    auto resolved = inner_->resolve_path(*t);
    if (!resolved)
        return SysError{path, resolved.error().code, resolved.error().message, resolved.error().permission_denied};
    // A link may lead out of the mapped folders, and then there is no path to give back.
    auto back = untranslate(*resolved);
    if (!back)
        return make_error(path, 3, "the path leads to no drive", false);
    return *back;
}

// The order decides which fault wins: a refusal, then remote content, then an unmapped path, then
// a real error from opening, and last the reads that fail.
Result<std::unique_ptr<ReadableFile>> FakePlatform::open_for_reading(const std::string& path)
{
    if (open_refused.count(path))
        return permission_denied_error(path);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (content_remote.count(path))
            ++remote_opens_;
    }
    if (content_remote.count(path))
        return make_error(path, 4350, "The file is currently not available for use on this computer.", false);
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    // Lets a test change the file between the checks and the real open. The hook runs under the
    // lock, so it must not call methods that take the lock as well, such as list_calls or
    // list_directory, or it would deadlock.
    if (before_open) {
        std::lock_guard<std::mutex> lock(mutex_);
        before_open(path);
    }
    auto file = inner_->open_for_reading(*t);
    if (!file)
        return SysError{path, file.error().code, file.error().message, file.error().permission_denied};
    // The real file has to open first; a missing one gives its own error, not a failing reader.
    if (read_failing.count(path))
        return std::unique_ptr<ReadableFile>(std::make_unique<FailingReads>(std::move(*file), path));
    return file;
}

std::unique_ptr<FileReader> FakePlatform::file_reader()
{
    // The reader is given the fake and not inner_, so it works with the test's paths and faults.
    return std::make_unique<PlatformFileReader>(*this);
}

Status FakePlatform::move_to_recycle_bin(const std::string& path)
{
    if (recycle_refused.count(path))
        return permission_denied_error(path);
    const auto t = translate(path);
    if (!t)
        return make_error(path, 3, "The system cannot find the path specified.", false);
    if (!recycle_bin_items)
        return inner_->move_to_recycle_bin(*t);
    // The fake's own bin: the entry leaves its place (a link goes itself, a
    // folder is refused, as the real bins do) and is listed in the bin.
    auto info = inner_->file_info(*t);
    if (!info)
        return SysError{path, info.error().code, info.error().message, info.error().permission_denied};
    if (info->type == EntryType::Directory)
        return make_error(path, 267, "The directory name is invalid.", false);
    // The entry is really deleted from the inner folder; the bin's list keeps its path and size,
    // not its content.
    Status removed = inner_->remove_file(*t);
    if (!removed)
        return SysError{path, removed.error().code, removed.error().message, removed.error().permission_denied};
    // Guards the list when several threads move files at once.
    std::lock_guard<std::mutex> lock(mutex_);
    recycle_bin_items->push_back(RecycleBinItem{path, info->size});
    return {};
}

Result<std::unique_ptr<AppendFile>> FakePlatform::open_append_file(const std::string& native_folder,
                                                                  const std::string& name)
{
    // Both sets are keyed by the folder, so a fault covers every file name in it. The folder is
    // native and is not translated.
    if (append_refused.count(native_folder))
        return permission_denied_error(native_folder);
    auto file = inner_->open_append_file(native_folder, name);
    if (file && append_failing.count(native_folder))
        return std::unique_ptr<AppendFile>(std::make_unique<FailingAppends>(std::move(*file)));
    return file;
}

// Offers a table of the whole drive or a walk_reason why there is none. The sources are tried in
// order: a forced refusal, a table made by the test, one built from the mapped folder, and the
// inner platform's own.
WholeDriveListing FakePlatform::list_whole_drive(const std::string& root, const std::atomic<bool>* cancel)
{
    WholeDriveListing refused;
    if (whole_drive_refused) {
        refused.walk_reason = *whole_drive_refused;
        return refused;
    }
    const auto made = whole_drive_tables.find(root);
    if (made != whole_drive_tables.end()) {
        WholeDriveListing listed;
        if (cancel && cancel->load()) {
            listed.walk_reason = "canceled";  // as the reader stops: no table
            return listed;
        }
        listed.table = made->second;
        return listed;
    }
    // Just the form "D:\" counts as a root; "D:" and "D:\x" are turned away.
    const bool is_root = root.size() == 3 && root[1] == ':' && root[2] == '\\';
    const auto t = is_root ? translate(root) : std::nullopt;
    if (!t) {
        refused.walk_reason = root + " is no drive root";
        return refused;
    }
    if (whole_drive_from_disk) {
        if (cancel && cancel->load()) {
            refused.walk_reason = "canceled";
            return refused;
        }
        return table_from_disk(root, *t);
    }
    // The inner platform reads whole drives. For D mapped to "C:\t\d" it would list all of C, so
    // this is allowed only when the mapped folder is itself a root.
    if (t->size() != 3 || (*t)[1] != ':' || (*t)[2] != '\\') {
        refused.walk_reason = "the drive is a folder of another drive";
        return refused;
    }
    return inner_->list_whole_drive(*t, cancel);
}

// Builds the table by walking the mapped folder through inner_, numbering entries as it meets them
// and descending into folders.
WholeDriveListing FakePlatform::table_from_disk(const std::string& root, const std::string& inner_root)
{
    constexpr std::uint64_t kRoot = 5;
    // Seconds between 1601, where Windows file times start, and 1970, where the listing's times
    // start.
    constexpr std::int64_t kEpochGapSeconds = 11644473600;
    VolumeListing table(kRoot, 0, false);
    // Starts above kRoot, so no entry can take the root's number.
    std::uint64_t next_id = 16;
    std::map<FileIdentity, std::uint64_t> file_ids;  // hard links: one number
    // A std::function because the lambda has to call itself by name.
    const std::function<void(const std::string&, const std::string&, std::uint64_t)> list =
        [&](const std::string& path, const std::string& inner_path, std::uint64_t folder) {
            // Asks inner_ directly, so list_calls does not grow and unlistable has no effect on
            // the table.
            auto entries = inner_->list_directory(inner_path, true);
            // A folder that cannot be listed keeps its own entry and has no children.
            if (!entries)
                return;
            // Sorting by name makes the numbers the same on each run, whatever order the disk
            // gives.
            std::sort(entries->begin(), entries->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
            for (const DirEntry& e : *entries) {
                const std::string child = path.back() == '\\' ? path + e.name : path + "\\" + e.name;
                std::uint64_t id = next_id;
                if (e.type == EntryType::File && e.identity_known) {
                    const auto known = file_ids.emplace(e.identity, next_id);
                    // emplace leaves an existing number alone: if "a" is 16 and "b" is a hard link
                    // to it, "b" gets 16 too.
                    id = known.first->second;
                }
                // The counter moves on only when its number was used, so a further hard link
                // leaves no gap.
                if (id == next_id)
                    ++next_id;
                // The numbers here are the Windows attribute bits: 0x1 read-only, 0x10 directory,
                // 0x20 archive and 0x400 reparse point.
                std::uint32_t attributes = e.read_only ? 0x1 : 0;
                std::uint64_t allocated = e.allocated;
                switch (e.type) {
                case EntryType::Directory: attributes |= 0x10; break;
                case EntryType::File: attributes |= 0x20; break;
                case EntryType::Link: attributes |= 0x400; break;
                default: break;
                }
                // A placeholder occupies nothing on the disk unless bytes_on_local_disk names an
                // amount. The lookup uses the fake's path, as the test wrote it.
                if (content_remote.count(child)) {
                    attributes |= kAttributeRecallOnDataAccess;
                    const auto here = bytes_on_local_disk.find(child);
                    allocated = here == bytes_on_local_disk.end() ? 0 : here->second;
                }
                // Windows counts in steps of 100 nanoseconds: the start of 1970 gives
                // 116444736000000000, and 250 nanoseconds add 2.
                const VolumeListing::Ticks ticks =
                    (e.mtime.seconds + kEpochGapSeconds) * 10000000 + e.mtime.nanoseconds / 100;
                // add is not given the name, so the text has to be appended just before it.
                table.names() += e.name;
                table.add(id, 1, folder, e.type, e.type == EntryType::File ? e.size : 0, allocated, ticks, attributes);
                // Links are entered in the table but not followed, so a link back to a parent
                // folder cannot make the walk endless.
                if (e.type == EntryType::Directory)
                    list(child, inner_path.back() == '\\' ? inner_path + e.name : inner_path + "\\" + e.name, id);
            }
        };
    list(root, inner_root, kRoot);
    WholeDriveListing out;
    out.table = std::move(table);
    return out;
}

}  // namespace sorvane::testing
