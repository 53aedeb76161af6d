/*
 * Records a clean as lines of text and keeps its running totals. Opening picks the folder, then
 * each event adds to the current category's tally and writes one line. Closing a category, cleaned
 * or failed, folds that tally into the one for the whole clean, which the closing line prints; a
 * category must therefore be closed before the clean is. The first error is kept and told once,
 * and after a failed write no more lines are tried, while the tallies go on. Paths, names and
 * reasons are escaped before they reach a line.
 */
#include "CleanJournal.h"

#include "PrintableText.h"
#include "SizeFormat.h"
#include "WallClock.h"

#include <cstdint>

namespace sorvane {

namespace {

std::string totals_text(const CleanJournal::Totals& t)
{
    // The size stands twice, rounded for reading and in exact bytes. Folders and skipped items are
    // named when there are some; the failed count is shown even at zero.
    std::string out = "删除 " + std::to_string(t.files) + " 个文件，" + format_size(bytes_to_mib(t.bytes)) + " (" +
                      std::to_string(t.bytes) + " 字节)";
    if (t.folders > 0)
        out += "，文件夹 " + std::to_string(t.folders) + " 个";
    out += "，失败 " + std::to_string(t.failed) + " 个";
    if (t.skipped > 0)
        out += "，跳过 " + std::to_string(t.skipped) + " 个";
    return out;
}

std::string size_text(std::optional<std::uint64_t> size)
{
    // An unknown size is said in words here, while the callers add it to their sums as zero.
    return size ? std::to_string(*size) + " 字节" : std::string("大小未知");
}

// "原位置 C:\Docs\a.txt | 回收站中 C:\$Recycle.Bin\...\$R1.txt".
std::string bin_item_places(const RecycleBinItem& item)
{
    std::string places;
    if (item.original_path)
        places = "原位置 " + PrintableText::escape(*item.original_path) + " | ";
    return places + "回收站中 " + PrintableText::escape(item.path);
}

// Byte sums saturate: a total that cannot be held is shown as the largest one.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b)
{
    // The test comes before the sum, which would wrap: with a two below the maximum, b = 2 still
    // gives the exact sum and b = 3 gives the maximum.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

// The path is read from the member, since the parameter is already moved from. This relies on
// file_ being declared before path_, and on a file that is not null.
CleanJournal::CleanJournal(std::unique_ptr<JournalFile> file, Clock clock)
    : file_(std::move(file)), path_(file_->path()), clock_(std::move(clock))
{
}

CleanJournal::~CleanJournal() = default;

Result<std::unique_ptr<CleanJournal>> CleanJournal::open(PlatformServices& platform, const std::string& folder,
                                                         Clock clock, std::chrono::milliseconds lock_wait)
{
    // Calling an empty std::function throws, so a missing clock is replaced by the system's before
    // now_text() can use it.
    if (!clock)
        clock = [] { return std::chrono::system_clock::now(); };
    auto file = JournalFile::open(platform, {folder, kFileName, kPreviousFileName, kRotateAtBytes}, lock_wait);
    if (!file)
        return file.error();
    // The constructor is private, which keeps std::make_unique from reaching it.
    std::unique_ptr<CleanJournal> journal(new CleanJournal(std::move(*file), std::move(clock)));
    // A journal that could not be set aside is appended to all the same, and said.
    journal->write_error_ = journal->file_->rotation_error();
    return journal;
}

namespace {

// The program's folder when this process may write the journal there, else
// the user's own folder of the program: the one place that decides.
Result<std::unique_ptr<CleanJournal>> open_where_allowed(PlatformServices& platform)
{
    const Result<std::string> program = platform.executable_directory();
    // Stays empty when the program's folder could not even be determined; then the error of the
    // second place is the one to return.
    std::optional<SysError> program_error;
    if (program) {
        auto journal = CleanJournal::open(platform, *program);
        // Only a folder that takes no file sends the journal elsewhere: a
        // name taken by a link or a pipe is told, not walked around.
        if (journal || !journal.error().permission_denied)
            return journal;
        program_error = journal.error();
    }
    const Result<std::string> own = platform.user_data_directory();
    // With no second place to try, the refusal met in the program's folder is the better
    // explanation, if there was one.
    if (!own)
        return program_error ? *program_error : own.error();
    if (Status made = platform.create_directories(*own); !made)
        return made.error();
    return CleanJournal::open(platform, *own);
}

}  // namespace

// A null result means that there is no journal, and the sink, if given, has already heard why. The
// caller has to test for it before writing events.
std::unique_ptr<CleanJournal> CleanJournal::open_for_clean(PlatformServices& platform, FailureSink on_failure)
{
    Result<std::unique_ptr<CleanJournal>> journal = open_where_allowed(platform);
    if (!journal) {
        if (on_failure)
            on_failure(journal.error());
        return nullptr;
    }
    // The sink is attached after opening, so an error stored by open() has reached nobody yet and
    // is passed on below.
    journal.value()->on_failure_ = std::move(on_failure);
    // A set-aside that failed at the opening is told now, as a write would be.
    if (journal.value()->write_error_ && journal.value()->on_failure_)
        journal.value()->on_failure_(*journal.value()->write_error_);
    return std::move(journal.value());
}

// Keeps and tells an error the first time and ignores later ones. An error from setting the old
// file aside counts as the first, so a write that fails after it is not told again.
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

// The stop flag is separate from write_error_: a failed set-aside fills the error yet leaves the
// file fit for appending, so lines must still go out.
void CleanJournal::write_line(const std::string& line)
{
    if (writing_stopped_)
        return;  // already failed: the first error is the one reported
    // The line and its break in one write: nothing another process writes
    // at the same time can land between them.
    if (Status written = file_->append_line(line + '\n'); !written) {
        writing_stopped_ = true;
        fail(written.error());
    }
}

void CleanJournal::begin_clean(const std::string& drive, const std::vector<std::string>& category_names)
{
    std::string names;
    for (const std::string& name : category_names) {
        if (!names.empty())
            names += ", ";
        names += name;
    }
    write_line("==== " + now_text() + " 开始清理 " + PrintableText::escape(drive) + "  项目: " +
               PrintableText::escape(names));
}

void CleanJournal::removed_file(const std::string& path, std::optional<std::uint64_t> size)
{
    // Counted before the write and whatever its outcome, so the totals tell what the clean did
    // even when the file takes no more lines.
    ++category_.files;
    category_.bytes = saturating_add(category_.bytes, size.value_or(0));
    write_line("[删除] 文件 " + size_text(size) + " | " + PrintableText::escape(path));
}

void CleanJournal::moved_to_recycle_bin(const std::string& path, std::optional<std::uint64_t> size)
{
    // A moved file shares the counters of deleted ones: one deleted file of 100 bytes and one
    // moved of 50 make a subtotal of 2 files and 150 bytes.
    ++category_.files;
    category_.bytes = saturating_add(category_.bytes, size.value_or(0));
    write_line("[移至回收站] 文件 " + size_text(size) + " | " + PrintableText::escape(path));
}

void CleanJournal::removed_folder(const std::string& path)
{
    ++category_.folders;
    write_line("[删除] 文件夹 | " + PrintableText::escape(path));
}

void CleanJournal::not_removed(const std::string& path, const std::string& reason)
{
    // No bytes are added, since the item still takes up its space.
    ++category_.failed;
    write_line("[失败] " + PrintableText::escape(path) + " | " + PrintableText::escape(reason));
}

void CleanJournal::skipped(const std::string& path, const std::string& reason)
{
    ++category_.skipped;
    write_line("[跳过] " + PrintableText::escape(path) + " | " + PrintableText::escape(reason));
}

void CleanJournal::removed_bin_item(const RecycleBinItem& item)
{
    // A folder from the bin counts as one item under files, not under folders, with the size of
    // its whole tree.
    ++category_.files;
    category_.bytes = saturating_add(category_.bytes, item.size.value_or(0));
    // A folder deleted whole says so: its size is its tree's, not a file's.
    write_line(std::string("[删除] 回收站项目 ") + (item.folder ? "文件夹 " : "") + size_text(item.size) + " | " +
               bin_item_places(item));
}

void CleanJournal::bin_item_not_removed(const RecycleBinItem& item, const std::string& reason)
{
    ++category_.failed;
    write_line("[失败] 回收站项目 | " + bin_item_places(item) + " | " + PrintableText::escape(reason));
}

void CleanJournal::bin_emptied_unnamed(std::int64_t removed, std::uint64_t bytes, std::int64_t failed,
                                       const std::string& why)
{
    const std::string because = " | 无法逐项列出: " + PrintableText::escape(why);
    // Each count gets a line when above zero, so a call with nothing removed and nothing failed
    // leaves no trace. The bytes are counted together with removed items.
    if (removed > 0) {
        category_.files += removed;
        category_.bytes = saturating_add(category_.bytes, bytes);
        write_line("[删除] 回收站项目 " + std::to_string(removed) + " 个，" + std::to_string(bytes) + " 字节" + because);
    }
    if (failed > 0) {
        category_.failed += failed;
        write_line("[失败] 回收站项目 " + std::to_string(failed) + " 个未能删除" + because);
    }
}

void CleanJournal::category_done(const std::string& name)
{
    // The line has to be written before the fold, which resets the tally it prints.
    write_line("[小计] " + PrintableText::escape(name) + ": " + totals_text(category_));
    fold_category();
}

// Moves the category's tally into the clean's and starts the next from zero: 3 files in the clean
// and 2 in the category become 5 and 0.
void CleanJournal::fold_category()
{
    clean_.files += category_.files;
    clean_.bytes = saturating_add(clean_.bytes, category_.bytes);
    clean_.folders += category_.folders;
    clean_.failed += category_.failed;
    clean_.skipped += category_.skipped;
    category_ = Totals{};
}

void CleanJournal::category_failed(const std::string& name, const std::string& reason)
{
    write_line("[错误] " + PrintableText::escape(name) + ": 未清理 | " + PrintableText::escape(reason));
    // Items may have been counted before the category failed. Folding them keeps them in the
    // clean's total and out of the next category's subtotal.
    fold_category();
}

void CleanJournal::end_clean()
{
    write_line("==== " + now_text() + " 清理结束  共" + totals_text(clean_));
}

void CleanJournal::end_stopped_clean(const std::vector<std::string>& not_attempted)
{
    std::string line = "==== " + now_text() + " 清理已停止  共" + totals_text(clean_);
    // The list of categories not reached is left out when the clean was stopped with none
    // remaining.
    if (!not_attempted.empty()) {
        std::string names;
        for (const std::string& name : not_attempted) {
            if (!names.empty())
                names += "、";
            names += name;
        }
        line += "，未进行: " + PrintableText::escape(names);
    }
    write_line(line);
}

}  // namespace sorvane
