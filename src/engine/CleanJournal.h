#pragma once

#include "PlatformServices.h"
#include "Result.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// "cleaner.log": the record of every clean, appended in the program's folder
// by the window and by sorvane-cli alike. One line per removed item and per
// item that could not be removed, framed by a header and per-category and
// closing totals; UTF-8, one item per line, so that it reads well and greps
// well. Every line is flushed as it is written: a clean that dies half-way
// still leaves the record of what it did.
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
    // system. Fails, with nothing written, when the file cannot be opened.
    static Result<std::unique_ptr<CleanJournal>> open(const std::string& folder, Clock clock = {});
    // The journal every clean writes: in the program's folder (beside the
    // executables, whatever the working directory), where the window's About
    // page looks for it. `on_failure` is told once: that the journal cannot
    // be opened (then there is none, and the clean goes on without it), or
    // the first write that does not reach the file.
    static std::unique_ptr<CleanJournal> open_in_program_folder(PlatformServices& platform, FailureSink on_failure);

    CleanJournal(const CleanJournal&) = delete;
    CleanJournal& operator=(const CleanJournal&) = delete;

    // The header: date, time, the drive and the categories of the clean.
    void begin_clean(const std::string& drive, const std::vector<std::string>& category_names);
    void removed_file(const std::string& path, std::optional<std::uint64_t> size);
    void removed_folder(const std::string& path);
    // A file moved to the recycle bin (the user can take it back from there).
    void moved_to_recycle_bin(const std::string& path, std::optional<std::uint64_t> size);
    void not_removed(const std::string& path, const std::string& reason);
    // A category's line with what the journal saw removed since the last
    // category ended; a category that was not cleaned says why instead.
    void category_done(const std::string& name);
    void category_failed(const std::string& name, const std::string& reason);
    // The closing line with the totals of the whole clean.
    void end_clean();

    struct Totals {
        std::int64_t files = 0;
        std::uint64_t bytes = 0;
        std::int64_t folders = 0;
        std::int64_t failed = 0;
    };
    const Totals& clean_totals() const { return clean_; }

    // The first write that did not reach the file, if any.
    const std::optional<SysError>& write_error() const { return write_error_; }
    const std::string& path() const { return path_; }

private:
    CleanJournal(std::string path, Clock clock);

    void write_line(const std::string& line);
    void fail(SysError error);
    void fold_category();
    std::string now_text() const;

    std::string path_;
    Clock clock_;
    std::ofstream out_;
    std::optional<SysError> write_error_;
    FailureSink on_failure_;
    Totals category_;
    Totals clean_;
};

// A path or a reason made safe for one line: control characters (a newline
// in a file name, say) are written as escapes, so no name can forge a line.
std::string journal_escape(const std::string& text);

}  // namespace sorvane
