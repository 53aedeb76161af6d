#pragma once

#include "JournalFile.h"
#include "PlatformServices.h"
#include "Result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// "cleaner.log": the record of every clean, appended by the window and by
// sorvane-cli alike, in the program's folder or, where that takes no file,
// in the user's own folder (see open_for_clean). One line per removed item
// and per item that could not be removed, framed by a header and
// per-category and closing totals; UTF-8, one item per line, so that it
// reads well and greps well. Every line reaches the file as it is written:
// a clean that dies half-way still leaves the record of what it did.
//
// Writing is best effort for the clean (a journal that cannot be written
// never stops one) but never silent: the first failure is kept, and told
// once to whoever opened the journal.
class CleanJournal {
public:
    static constexpr const char* kFileName = "cleaner.log";
    static constexpr const char* kPreviousFileName = "cleaner.log.1";
    // Past this size at the start of a clean the file is set aside as
    // "cleaner.log.1" (replacing the one before) and a new one begins.
    static constexpr std::uint64_t kRotateAtBytes = 10ull * 1024 * 1024;

    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using FailureSink = std::function<void(const SysError&)>;

    // Opens the journal for appending in `folder`, a path of the host
    // system. Fails, with nothing written, when the file cannot be opened:
    // also when its name is taken by anything but a regular file (a link,
    // a pipe, a device), which is never followed nor written to.
    static Result<std::unique_ptr<CleanJournal>> open(PlatformServices& platform, const std::string& folder,
                                                      Clock clock = {},
                                                      std::chrono::milliseconds lock_wait = JournalFile::kLockWait);
    // The journal every clean writes. In the program's folder (beside the
    // executables, whatever the working directory) when this process may
    // write there, as a portable copy or a per-user install allows; else
    // (an install under Program Files, run without elevation) in the user's
    // own folder of the program (PlatformServices::user_data_directory),
    // made when missing. `on_failure` is told once: that the journal cannot
    // be opened (then there is none, and the clean goes on without it), or
    // the first write that does not reach the file.
    static std::unique_ptr<CleanJournal> open_for_clean(PlatformServices& platform, FailureSink on_failure);

    ~CleanJournal();
    CleanJournal(const CleanJournal&) = delete;
    CleanJournal& operator=(const CleanJournal&) = delete;

    // The header: date, time, the drive and the categories of the clean.
    void begin_clean(const std::string& drive, const std::vector<std::string>& category_names);
    void removed_file(const std::string& path, std::optional<std::uint64_t> size);
    void removed_folder(const std::string& path);
    // A file moved to the recycle bin (the user can take it back from there).
    void moved_to_recycle_bin(const std::string& path, std::optional<std::uint64_t> size);
    void not_removed(const std::string& path, const std::string& reason);
    // An item the clean chose to leave where it is after a last check (a
    // duplicate copy that changed since it was found, say): neither removed
    // nor failed, and said with the reason all the same.
    void skipped(const std::string& path, const std::string& reason);
    // An item of the recycle bin removed for good. It was deleted before:
    // the line says it was an item of the bin, named both where it was
    // before it was deleted (when the bin says so) and where it lay in the
    // bin, so that nobody reads it as the document itself going now.
    void removed_bin_item(const RecycleBinItem& item);
    void bin_item_not_removed(const RecycleBinItem& item, const std::string& reason);
    // What emptying the bins did when their items cannot be named one by
    // one (the bins could not be listed afterwards): the system's own
    // counts, and why no item is named.
    void bin_emptied_unnamed(std::int64_t removed, std::uint64_t bytes, std::int64_t failed, const std::string& why);
    // A category's line with what the journal saw removed since the last
    // category ended; a category that was not cleaned says why instead.
    void category_done(const std::string& name);
    void category_failed(const std::string& name, const std::string& reason);
    // The closing line with the totals of the whole clean.
    void end_clean();
    // The closing line of a clean the user stopped: what it removed until
    // then, and the categories it did not reach (by display name).
    void end_stopped_clean(const std::vector<std::string>& not_attempted);

    struct Totals {
        std::int64_t files = 0;
        std::uint64_t bytes = 0;
        std::int64_t folders = 0;
        std::int64_t failed = 0;
        std::int64_t skipped = 0;
    };
    const Totals& clean_totals() const { return clean_; }

    // The first write that did not reach the file, if any.
    const std::optional<SysError>& write_error() const { return write_error_; }
    const std::string& path() const { return path_; }

private:
    CleanJournal(std::unique_ptr<JournalFile> file, Clock clock);

    void write_line(const std::string& line);
    void fail(SysError error);
    void fold_category();
    std::string now_text() const;

    std::unique_ptr<JournalFile> file_;
    std::string path_;
    Clock clock_;
    bool writing_stopped_ = false;
    std::optional<SysError> write_error_;
    FailureSink on_failure_;
    Totals category_;
    Totals clean_;
};

}  // namespace sorvane
