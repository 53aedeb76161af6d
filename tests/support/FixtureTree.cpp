/*
 * Makes a scratch folder on the real file system, shapes the files in it (size, age, read-only
 * state, directory links) and removes it at the end. The methods turn a tree-relative name into a
 * path under root_ through native(), so root_, set by the constructor, is the one piece of shared
 * state. A file's age travels from write_file through set_mtime_ns to set_mtime, which makes the
 * system call. Writing and time stamping throw on failure, link making returns false, and the
 * Linux branch of the destructor ignores errors.
 */
#include "FixtureTree.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include "Win32FixtureOps.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace sorvane::testing {

namespace {

// Off Windows a backslash is an ordinary character in a file name, so "Logs\a.txt" must become
// "Logs/a.txt" before the path is built, or it would name one oddly named file.
fs::path relative_path(const std::string& relative)
{
    std::string r = relative;
    for (char& c : r) {
        if (c == '\\')
            c = '/';
    }
    return fs::u8path(r);
}

// The random number keeps test processes that run at once apart; the counter keeps trees within
// one process apart even if the same number came twice.
std::string unique_name()
{
    static std::atomic<int> counter{0};
    std::random_device rd;
    return "sorvane-test-" + std::to_string(rd()) + "-" + std::to_string(counter++);
}

}  // namespace

std::int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

FixtureTree::FixtureTree() : FixtureTree(fs::temp_directory_path()) {}

FixtureTree::FixtureTree(const fs::path& base)
{
    root_ = base / unique_name();
    // The folder must exist before canonical() below resolves it, because canonical() throws on a
    // missing path.
    fs::create_directories(root_);
#ifndef _WIN32
    // Follow the real folder: the tree must contain no link of its own.
    root_ = fs::canonical(root_);
#endif
}

FixtureTree::~FixtureTree()
{
#ifdef _WIN32
    // The C++ library takes a junction for a folder and would empty its
    // target: remove the tree with calls that know links.
    win32::remove_tree(root_.wstring());
#else
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A folder without owner write permission would keep remove_all from deleting its entries,
        // so owner rights come back first. Links are skipped because permissions() follows them
        // and would change a target outside the tree.
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);  // never follows links
#endif
}

fs::path FixtureTree::native(const std::string& relative) const
{
    // An empty name gives the root itself; joining an empty path would leave a trailing separator.
    return relative.empty() ? root_ : root_ / relative_path(relative);
}

std::string FixtureTree::windows_path(const std::string& relative) const
{
    const fs::path p = native(relative);
#ifdef _WIN32
    std::string s = p.u8string();
    for (char& c : s) {
        if (c == '/')
            c = '\\';
    }
    return s;
#else
    // For example "/tmp/t/a" becomes "C:\tmp\t\a".
    std::string s = p.string();  // the Linux test platform maps C: to "/"
    std::string out = "C:";
    for (char c : s)
        out += (c == '/') ? '\\' : c;
    return out;
#endif
}

void FixtureTree::write_file(const std::string& relative, std::uint64_t size, std::optional<std::int64_t> age_seconds)
{
    const fs::path p = native(relative);
    fs::create_directories(p.parent_path());
    {
        // The enclosing block closes the stream before the resize and the time stamp below; a
        // later flush would move the modification time again.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("cannot create fixture file " + p.u8string());
        // A size of 4096 is written out as 'x' bytes, while 4097 starts as an empty file and is
        // extended by resize_file, so its contents read as zeros. Size 0 leaves the file empty.
        if (size > 0 && size <= 4096)
            out << std::string(static_cast<std::size_t>(size), 'x');
    }
    if (size > 4096)
        fs::resize_file(p, size);
    if (age_seconds)
        set_mtime_ns(relative, now_ns() - *age_seconds * 1000000000LL);
}

void FixtureTree::write_dense(const std::string& relative, std::uint64_t size)
{
    const fs::path p = native(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create fixture file " + p.u8string());
    const std::string block(4096, 'd');
    // The last block is cut to what is left: 10000 bytes go out as 4096, 4096 and 1808.
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

std::uint64_t allocated_on_disk(const fs::path& path)
{
#ifdef _WIN32
    // Backup semantics let a folder be opened too, and the reparse point flag measures a link
    // itself, as lstat does in the other branch.
    HANDLE h = CreateFileW(path.wstring().c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open fixture file for its size on disk");
    FILE_STANDARD_INFO info{};
    const BOOL ok = GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info);
    CloseHandle(h);
    if (!ok)
        throw std::runtime_error("cannot read a fixture file's size on disk");
    return static_cast<std::uint64_t>(info.AllocationSize.QuadPart);
#else
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot read a fixture file's size on disk");
    // Linux counts st_blocks in units of 512 bytes whatever the file system's block size: 8 blocks
    // are 4096 bytes.
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
#endif
}

void FixtureTree::make_dir(const std::string& relative)
{
    fs::create_directories(native(relative));
}

void FixtureTree::set_mtime_ns(const std::string& relative, std::int64_t mtime_ns)
{
    set_mtime(relative, FileTime::from_ns(mtime_ns));
}

void FixtureTree::set_mtime(const std::string& relative, FileTime mtime)
{
    const fs::path p = native(relative);
#ifdef _WIN32
    HANDLE h = CreateFileW(p.wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open fixture file for its time");
    // A FILETIME counts 100 ns steps from 1601, which lies 11644473600 seconds before 1970. Second
    // 0 thus becomes 116444736000000000 ticks, and 150 extra nanoseconds add one tick, the rest
    // being cut off.
    const std::int64_t since_1601 = mtime.seconds + 11644473600LL;
    if (since_1601 < 0)
        throw std::runtime_error("a FILETIME cannot hold a date before 1601");
    const std::uint64_t ticks = static_cast<std::uint64_t>(since_1601) * 10000000ULL +
                                static_cast<std::uint64_t>(mtime.nanoseconds / 100);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xffffffff);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    const BOOL set = SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
    if (!set)
        throw std::runtime_error("cannot set fixture time");
#else
    struct timespec times[2];
    // The access time stays as it is, like the null arguments to SetFileTime above. With
    // AT_SYMLINK_NOFOLLOW a link gets the time itself, not its target.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(mtime.seconds);
    times[1].tv_nsec = static_cast<long>(mtime.nanoseconds);
    if (::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set fixture time");
#endif
}

void FixtureTree::set_read_only(const std::string& relative)
{
    const fs::path p = native(relative);
#ifdef _WIN32
    // The present attributes are read first so that the others, such as hidden, stay set.
    SetFileAttributesW(p.wstring().c_str(), GetFileAttributesW(p.wstring().c_str()) | FILE_ATTRIBUTE_READONLY);
#else
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#endif
}

bool FixtureTree::make_dir_link(const std::string& relative, const fs::path& target)
{
    std::error_code ec;
    // An error here is not reported by itself: without the parent folder, making the link fails
    // too and gives false.
    fs::create_directories(native(relative).parent_path(), ec);
#ifdef _WIN32
    return win32::make_directory_link(native(relative).wstring(), target.wstring());
#else
    fs::create_directory_symlink(target, native(relative), ec);
    return !ec;
#endif
}

bool FixtureTree::exists(const std::string& relative) const
{
#ifdef _WIN32
    return win32::entry_exists(native(relative).wstring());
#else
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // existing.
    return fs::exists(fs::symlink_status(native(relative), ec));
#endif
}

}  // namespace sorvane::testing
