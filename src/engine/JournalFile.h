#pragma once

#include "PlatformServices.h"
#include "Result.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sorvane {

class AppendFile;  // AppendFile.h

// The journal's file on disk, shared with every other process that cleans at
// the same time (two windows, a window and sorvane-cli). Each line reaches the
// file in one write on an append-only descriptor, so no line is ever torn.
// Each write, and setting a long file aside, is done under the file's lock
// and only once the name is seen to still name the open file: a process
// that finds the file set aside by another follows the name to the new one,
// so no two processes set it aside both (losing the older record) and none
// writes into the file that was set aside.
class JournalFile {
public:
    struct Place {
        std::string folder;         // a folder of the host system
        std::string name;           // "cleaner.log"
        std::string previous_name;  // "cleaner.log.1"
        std::uint64_t rotate_above = 0;
    };
    // How long a lock held by another is waited for. The others hold it for
    // one write at a time; one that holds it longer has hung, and then the
    // journal gives up rather than the clean.
    static constexpr std::chrono::milliseconds kLockWait{5000};

    // Opens the file (making it when missing); when it is past the limit, it
    // is set aside under the previous name first, replacing the one before.
    // A set-aside that fails leaves the file in use, and rotation_error()
    // says why.
    static Result<std::unique_ptr<JournalFile>> open(PlatformServices& platform, Place place,
                                                     std::chrono::milliseconds lock_wait = kLockWait);
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // `line` ends with its line break.
    Status append_line(const std::string& line);

    const std::optional<SysError>& rotation_error() const { return rotation_error_; }
    // The file's path of the host system.
    std::string path() const;

private:
    JournalFile(PlatformServices& platform, Place place, std::chrono::milliseconds lock_wait,
                std::unique_ptr<AppendFile> file);

    template <class Action>
    Status under_lock(Action action);
    Status reopen();
    Status rotate_if_long(bool& set_aside);

    PlatformServices& platform_;
    Place place_;
    std::chrono::milliseconds lock_wait_;
    std::unique_ptr<AppendFile> file_;
    std::optional<SysError> rotation_error_;
};

}  // namespace sorvane
