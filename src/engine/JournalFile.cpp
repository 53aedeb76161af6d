/*
 * Appends whole lines to a file that several processes share, and sets it aside under another name
 * once it is too long. Both jobs are handed as actions to under_lock, which runs them only while
 * it holds the lock and the name still leads to the open file. When the name has moved on, it
 * opens the file of that name through reopen() and starts over.
 */
#include "JournalFile.h"

#include "AppendFile.h"

#include <algorithm>
#include <thread>

namespace sorvane {

namespace {

SysError lock_held_error(const std::string& path)
{
    SysError e;
    e.path = path;
    e.message = "another program has held the journal's lock too long";
    return e;
}

}  // namespace

JournalFile::JournalFile(PlatformServices& platform, Place place, std::chrono::milliseconds lock_wait,
                         std::unique_ptr<AppendFile> file)
    : platform_(platform), place_(std::move(place)), lock_wait_(lock_wait), file_(std::move(file))
{
}

// Defaulted here because the header only declares AppendFile, and the unique_ptr needs the
// complete type to delete it.
JournalFile::~JournalFile() = default;

Result<std::unique_ptr<JournalFile>> JournalFile::open(PlatformServices& platform, Place place,
                                                       std::chrono::milliseconds lock_wait)
{
    auto file = platform.open_append_file(place.folder, place.name);
    if (!file)
        return file.error();
    // `place` may be moved from only now, after open_append_file has read it. The constructor is
    // private, so make_unique could not call it.
    std::unique_ptr<JournalFile> journal(new JournalFile(platform, std::move(place), lock_wait, std::move(*file)));
    bool set_aside = false;
    if (Status rotated = journal->rotate_if_long(set_aside); !rotated)
        journal->rotation_error_ = rotated.error();  // the record matters more than the size limit
    if (set_aside) {
        // The open file now bears the previous name: the journal goes on in a new one.
        if (Status reopened = journal->reopen(); !reopened)
            return reopened.error();
    }
    return journal;
}

std::string JournalFile::path() const { return file_->path(); }

Status JournalFile::reopen()
{
    // The old file stays open until the new one is: there is always one.
    auto file = platform_.open_append_file(place_.folder, place_.name);
    if (!file)
        return file.error();
    file_ = std::move(*file);
    return {};
}

template <class Action>
Status JournalFile::under_lock(Action action)
{
    // One deadline covers the whole call, lock waits and reopenings together. It is checked only
    // after a failed round, so even a wait of zero gets one try.
    const auto deadline = std::chrono::steady_clock::now() + lock_wait_;
    std::chrono::milliseconds pause{1};
    while (true) {
        const Result<bool> taken = file_->try_lock();
        if (!taken)
            return taken.error();
        if (!*taken) {
            if (std::chrono::steady_clock::now() >= deadline)
                return lock_held_error(file_->path());
            std::this_thread::sleep_for(pause);
            // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms.
            pause = std::min(pause * 2, std::chrono::milliseconds{50});
            continue;
        }
        // Asked only with the lock held: before that, another process could still rename the file
        // between the answer and the write.
        const Result<bool> named = file_->still_named();
        if (named && *named) {
            const Status done = action(*file_);
            file_->unlock();
            return done;
        }
        file_->unlock();
        if (!named)
            return named.error();
        // Set aside by another process meanwhile (or gone): follow the name.
        if (std::chrono::steady_clock::now() >= deadline)
            return lock_held_error(file_->path());
        // The unlock has to come first, since reopen() replaces the AppendFile that holds the
        // lock.
        if (Status reopened = reopen(); !reopened)
            return reopened;
    }
}

Status JournalFile::rotate_if_long(bool& set_aside)
{
    return under_lock([&](AppendFile& file) -> Status {
        const Result<std::uint64_t> size = file.size();
        if (!size)
            return size.error();
        // A file of exactly the limit stays in use.
        if (*size <= place_.rotate_above)
            return {};
        if (Status renamed = file.rename_to(place_.previous_name); !renamed)
            return renamed;
        // open() does the reopening after under_lock has returned; doing it in here would destroy
        // the file that under_lock has yet to unlock.
        set_aside = true;
        return {};
    });
}

Status JournalFile::append_line(const std::string& line)
{
    return under_lock([&](AppendFile& file) { return file.append(line); });
}

}  // namespace sorvane
