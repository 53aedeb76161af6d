/*
 * Appends a clean's record to a log file line by line and keeps running totals beside it. A
 * journal is opened first, which may set an overlong file aside, then takes a header, item lines,
 * a closing line per category and a final line. Item calls count into category_; closing a
 * category folds that into clean_, which the final line prints, so the order of these calls
 * decides the figures. Lines go through write_line, and the first failure lands in write_error_
 * and is passed to on_failure_ if one is set.
 */
#include "CleanJournal.h"

#include "SizeFormat.h"
#include "WallClock.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sorvane {

namespace fs = std::filesystem;

namespace {

SysError journal_error(const std::string& path, int code, const std::string& message)
{
    SysError e;
    e.path = path;
    e.code = code;
    e.message = message;
    e.permission_denied = code == EACCES || code == EPERM;
    return e;
}

SysError journal_error(const std::string& path, const std::error_code& ec)
{
    return journal_error(path, ec.value(), ec.message());
}

// The errno a failed stream operation left behind, or a plain word when the
// library set none.
SysError stream_error(const std::string& path, const char* what)
{
    // Read before anything else runs, since later library calls may overwrite errno. Callers set
    // it to 0 before the stream operation, so a stale code is not reported.
    const int code = errno;
    return journal_error(path, code, code != 0 ? std::strerror(code) : what);
}

std::string totals_text(const CleanJournal::Totals& t)
{
    std::string out = "删除 " + std::to_string(t.files) + " 个文件，" + format_size(bytes_to_mib(t.bytes)) + " (" +
                      std::to_string(t.bytes) + " 字节)";
    if (t.folders > 0)
        out += "，文件夹 " + std::to_string(t.folders) + " 个";
    return out + "，失败 " + std::to_string(t.failed) + " 个";
}

// Byte sums saturate: a total that cannot be held is shown as the largest one.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    // Compared by subtraction because a + b could itself wrap: with b = 10, an a of UINT64_MAX - 5
    // exceeds UINT64_MAX - 10 and gives UINT64_MAX.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Sets a journal that has grown too long aside, replacing the older one.
std::optional<SysError> rotate_if_long(const fs::path& file, const fs::path& previous)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // A file of exactly 10485760 bytes stays; one byte more sets it aside.
    if (ec || size <= CleanJournal::kRotateAtBytes)
        return std::nullopt;  // missing or short: nothing to set aside
    // Removed first: renaming onto an existing file is refused on Windows.
    fs::remove(previous, ec);
    // Removing a previous file that does not exist is no error, so the first rotation passes here.
    if (ec)
        return journal_error(previous.u8string(), ec);
    fs::rename(file, previous, ec);
    if (ec)
        return journal_error(file.u8string(), ec);
    return std::nullopt;
}

}  // namespace

std::string journal_escape(const std::string& text)
{
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative, below 0x20, and
        // get escaped where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += c;  // paths are full of them: kept as they are
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            // The high half of the byte, then the low: ESC, 0x1b, gives the digits 1 and b.
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

CleanJournal::CleanJournal(std::string path, Clock clock) : path_(std::move(path)), clock_(std::move(clock)) {}

Result<std::unique_ptr<CleanJournal>> CleanJournal::open(const std::string& folder, Clock clock)
{
    if (!clock)
        clock = [] { return std::chrono::system_clock::now(); };
    const fs::path dir = fs::u8path(folder);
    const fs::path file = dir / kFileName;
    std::unique_ptr<CleanJournal> journal(new CleanJournal(file.u8string(), std::move(clock)));
    // A journal that cannot be set aside is appended to all the same: the
    // record of this clean matters more than the size limit.
    const std::optional<SysError> rotation = rotate_if_long(file, dir / kPreviousFileName);
    errno = 0;
    // Append mode keeps the record of earlier cleans, and binary mode keeps '\n' as one byte on
    // Windows.
    journal->out_.open(file, std::ios::out | std::ios::app | std::ios::binary);
    if (!journal->out_.is_open())
        return stream_error(journal->path_, "cannot open");
    // No sink is attached yet, so the error is only stored; open_in_program_folder tells it once
    // the sink is set.
    if (rotation)
        journal->write_error_ = rotation;
    return journal;
}

std::unique_ptr<CleanJournal> CleanJournal::open_in_program_folder(PlatformServices& platform, FailureSink on_failure)
{
    const Result<std::string> folder = platform.executable_directory();
    Result<std::unique_ptr<CleanJournal>> journal =
        folder ? open(*folder) : Result<std::unique_ptr<CleanJournal>>(folder.error());
    if (!journal) {
        if (on_failure)
            on_failure(journal.error());
        return nullptr;
    }
    journal.value()->on_failure_ = std::move(on_failure);
    // A set-aside that failed at the opening is told now, as a write would be.
    if (journal.value()->write_error_ && journal.value()->on_failure_)
        journal.value()->on_failure_(*journal.value()->write_error_);
    return std::move(journal.value());
}

// Keeps the first error and tells the sink at most once. An error kept from the opening counts as
// the first one.
void CleanJournal::fail(SysError error)
{
    if (write_error_)
        return;  // the first error is the one told
    write_error_ = std::move(error);
    if (on_failure_)
        on_failure_(*write_error_);
}

std::string CleanJournal::now_text() const
{
    const auto text = WallClock::format_local(WallClock::from_time_point(clock_()));
    return text ? *text : std::string("\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?");
}

void CleanJournal::write_line(const std::string& line)
{
    if (!out_.good())
        return;  // already failed: the first error is the one reported
    errno = 0;
    out_ << line << '\n';
    out_.flush();
    if (!out_.good())
        fail(stream_error(path_, "write failed"));
}

void CleanJournal::begin_clean(const std::string& drive, const std::vector<std::string>& category_names)
{
    std::string names;
    for (const std::string& name : category_names) {
        if (!names.empty())
            names += ", ";
        names += name;
    }
    write_line("==== " + now_text() + " 开始清理 " + journal_escape(drive) + "  项目: " + journal_escape(names));
}

void CleanJournal::removed_file(const std::string& path, std::optional<std::uint64_t> size)
{
    // Counted before the line is written, so the totals go on even when the journal can no longer
    // write. An unknown size adds 0 bytes, but the file still counts.
    ++category_.files;
    category_.bytes = saturating_add(category_.bytes, size.value_or(0));
    const std::string shown = size ? std::to_string(*size) + " 字节" : std::string("大小未知");
    write_line("[删除] 文件 " + shown + " | " + journal_escape(path));
}

void CleanJournal::moved_to_recycle_bin(const std::string& path, std::optional<std::uint64_t> size)
{
    ++category_.files;
    category_.bytes = saturating_add(category_.bytes, size.value_or(0));
    const std::string shown = size ? std::to_string(*size) + " 字节" : std::string("大小未知");
    write_line("[移至回收站] 文件 " + shown + " | " + journal_escape(path));
}

void CleanJournal::removed_folder(const std::string& path)
{
    ++category_.folders;
    write_line("[删除] 文件夹 | " + journal_escape(path));
}

void CleanJournal::not_removed(const std::string& path, const std::string& reason)
{
    ++category_.failed;
    write_line("[失败] " + journal_escape(path) + " | " + journal_escape(reason));
}

void CleanJournal::category_done(const std::string& name)
{
    // Printed before folding, because fold_category resets category_ to zero.
    write_line("[小计] " + journal_escape(name) + ": " + totals_text(category_));
    fold_category();
}

void CleanJournal::fold_category()
{
    clean_.files += category_.files;
    clean_.bytes = saturating_add(clean_.bytes, category_.bytes);
    clean_.folders += category_.folders;
    clean_.failed += category_.failed;
    category_ = Totals{};
}

void CleanJournal::category_failed(const std::string& name, const std::string& reason)
{
    write_line("[错误] " + journal_escape(name) + ": 未清理 | " + journal_escape(reason));
    // Items removed before the category failed are still folded in, so they reach the closing
    // total and do not leak into the next category's subtotal.
    fold_category();
}

// Prints clean_ alone: items recorded since the last category_done or category_failed are not in
// it, so the last category must be closed first.
void CleanJournal::end_clean()
{
    write_line("==== " + now_text() + " 清理结束  共" + totals_text(clean_));
}

}  // namespace sorvane
