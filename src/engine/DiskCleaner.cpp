/*
 * Sets up the cleaner's drives and category table and supplies the small helpers its scans and
 * cleans build on. The constructor asks the platform for the drives and the system drive, which
 * becomes the first current drive. System locations are then built from c_drive_ and user
 * locations from the home folder, looked up anew on each call. Results are gathered in a Tally and
 * turned into summaries at the end.
 */
#include "DiskCleaner.h"

#include "SizeFormat.h"
#include "WindowsPath.h"

#include <cctype>

namespace sorvane {

const std::vector<Category>& category_table()
{
    // Built once, on the first call, and shared from then on; get_categories() passes on this row
    // order.
    static const std::vector<Category> table = {
        {"temp", "📁 临时文件", false},
        {"prefetch", "⚡ 预读取文件", true},
        {"recycle_bin", "\U0001F5D1\U0000FE0F 回收站", false},
        {"downloads", "📥 下载文件夹(30天前)", false},
        {"thumbnails", "\U0001F5BC\U0000FE0F 缩略图缓存", false},
        {"windows_logs", "📋 Windows日志", true},
        {"browser_cache", "🌐 浏览器缓存", false},
        {"system_cache", "\U0001F4BE 系统缓存", false},
        {"old_updates", "🔄 旧版Windows更新", true},
        {"large_files", "📊 大型文件扫描", false},
        {"duplicate_files", "📄 重复文件查找", false},
        {"empty_folders", "📂 空文件夹清理", false},
        {"software_cache", "💻 软件缓存清理", false},
        {"memory_dumps", "\U0001F4BE 内存转储文件", true},
    };
    return table;
}

bool is_report_only(const std::string& key)
{
    return key == "large_files";
}

namespace {

// SystemDrive as a root: "C:" -> "C:\". Anything that is not a drive letter
// with a colon (a malformed value) leaves the default.
std::string system_drive_root(const std::optional<std::string>& value)
{
    if (value) {
        const std::string& v = *value;
        // The cast matters: isalpha() is undefined for a negative char, which a non-ASCII byte can
        // be.
        const bool letter = !v.empty() && std::isalpha(static_cast<unsigned char>(v[0]));
        // "D:" and "D:\" both give "D:\", while "D", "D:\x" and an empty value fall through to the
        // default. The size is tested before v[1] and v[2] are read.
        if (letter && (v.size() == 2 || (v.size() == 3 && v[2] == '\\')) && v[1] == ':')
            return WindowsPath::with_trailing_backslash(v);
    }
    return "C:\\";
}

}  // namespace

DiskCleaner::DiskCleaner(PlatformServices& platform)
    : platform_(platform), clock_([] { return std::chrono::system_clock::now(); }), console_(&std::cout)
{
    // The drive list is taken once here; calling get_all_drives() later returns a new list but
    // does not update all_drives_.
    all_drives_ = get_all_drives();
    c_drive_ = system_drive_root(platform_.environment_variable("SystemDrive"));
    current_drive_ = c_drive_;
}

std::vector<std::string> DiskCleaner::get_all_drives()
{
    if (platform_.drive_enumeration_available()) {
        auto roots = platform_.list_drive_roots();
        // A successful enumeration is final even when it is empty; only a failed one leads to the
        // probing below.
        if (roots)
            return *roots;
    }
    // The enumeration is missing or failed: probe every letter.
    std::vector<std::string> found;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        if (platform_.drive_exists(root))
            found.push_back(root);
    }
    return found;
}

void DiskCleaner::set_current_drive(const std::string& drive)
{
    // Stored exactly as given, with no check against all_drives_ and no backslash added.
    current_drive_ = drive;
}

void DiskCleaner::cancel_scan()
{
    scan_canceled_.store(true);
}

void DiskCleaner::reset_scan_cancel()
{
    scan_canceled_.store(false);
}

std::vector<std::pair<std::string, std::string>> DiskCleaner::get_categories() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const Category& c : category_table())
        out.emplace_back(c.key, c.name);
    return out;
}

std::string DiskCleaner::get_category_name(const std::string& key) const
{
    for (const Category& c : category_table()) {
        // Comparing a std::string with a const char* compares the text, not the pointers.
        if (key == c.key)
            return c.name;
    }
    // An unknown key is returned as its own name, so the caller always has something to show.
    return key;
}

bool DiskCleaner::is_system_drive(const std::string& drive) const
{
    // c_drive_ ends with a backslash, so the argument is given one too: "C:" and "C:\" both match
    // "C:\".
    return WindowsPath::with_trailing_backslash(drive) == c_drive_;
}

std::string DiskCleaner::system_path(const std::string& relative) const
{
    return WindowsPath::join(c_drive_, relative);
}

std::optional<std::string> DiskCleaner::home_path(const std::string& relative) const
{
    const auto home = platform_.home_directory();
    // An empty home counts as missing; joining onto it would give a path that does not start at
    // any home folder.
    if (!home || home->empty())
        return std::nullopt;
    return WindowsPath::join(*home, relative);
}

std::optional<FileInfo> DiskCleaner::location_info(const std::string& path)
{
    auto info = platform_.file_info(path);
    if (!info)
        return std::nullopt;
    return *info;
}

bool DiskCleaner::is_directory(const std::string& path)
{
    const auto info = location_info(path);
    return info && info->type == EntryType::Directory;
}

// tally.failed is not carried over, since a scan removes nothing.
ScanSummary DiskCleaner::scan_summary(const Tally& tally)
{
    ScanSummary s;
    s.count = tally.count;
    s.size_mb = tally.bytes.mib();
    return s;
}

// Files the user excluded and removals not attempted appear in neither number, because
// Tally::record() counts them nowhere; the two need not add up to the files selected.
CleanSummary DiskCleaner::clean_summary(const Tally& tally)
{
    CleanSummary s;
    s.cleaned_count = tally.count;
    s.cleaned_mb = tally.bytes.mib();
    s.failed = tally.failed;
    return s;
}

}  // namespace sorvane
