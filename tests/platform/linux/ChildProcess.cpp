/*
 * Runs a check in a forked child and brings its findings back to the parent. The child sends text
 * through a pipe and its verdict as the exit status; the parent reads the pipe to its end, then
 * collects the status and turns both into a ChildOutcome.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane::testing {

namespace {

// These statuses are the agreement between child_main and run_in_child, which must both use them.
constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kSkipped = 77;

// Repeats because write may take just part of the text. An error ends it quietly; the exit status
// still carries the verdict.
void write_all(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Leaves through _exit, not exit, so that the exit handlers and unflushed output copied from the
// parent do not run twice.
[[noreturn]] void child_main(int out, const std::function<std::string()>& body, bool private_mounts)
{
    if (private_mounts) {
        if (::unshare(CLONE_NEWNS) != 0) {
            write_all(out, std::string("needs root and a private mount namespace (unshare -m): ") + std::strerror(errno));
            ::_exit(kSkipped);
        }
        // A new namespace can still share mount events with the old one. Making the whole tree
        // private stops the body's mounts from showing up outside.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            write_all(out, std::string("cannot make the mounts private: ") + std::strerror(errno));
            ::_exit(kSkipped);
        }
    }
    // Nothing may leave this frame: above it the child is still a copy of
    // the test program, which would go on running the parent's test.
    try {
        const std::string failures = body();
        write_all(out, failures);
        ::_exit(failures.empty() ? kPassed : kFailed);
    } catch (const std::exception& e) {
        write_all(out, std::string("exception: ") + e.what());
    } catch (...) {
        write_all(out, "an exception that is not a std::exception");
    }
    ::_exit(kFailed);
}

}  // namespace

ChildOutcome run_in_child(const std::function<std::string()>& body, bool private_mounts)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return {false, std::string("pipe: ") + std::strerror(errno)};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return {false, std::string("fork: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        child_main(pipe_fds[1], body, private_mounts);
    }
    ::close(pipe_fds[1]);
    std::string text;
    char buf[4096];
    // Reads to the end before waiting: a child with more text than the pipe holds would block in
    // write while the parent blocked in waitpid. The end comes only once the parent's own write
    // end is closed too.
    for (;;) {
        const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipe_fds[0]);
    int status = 0;
    // A signal to the parent can interrupt the wait, which is then simply repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return {false, "the child died of signal " + std::to_string(WTERMSIG(status)) + " (" +
                           strsignal(WTERMSIG(status)) + ")" + (text.empty() ? "" : ": " + text)};
    if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped)
        return {true, text};
    if (WIFEXITED(status) && WEXITSTATUS(status) == kPassed)
        return {false, std::string()};
    // A failure without text still gets a message, since an empty one would read as a pass.
    return {false, text.empty() ? "the child failed with status " + std::to_string(WEXITSTATUS(status)) : text};
}

}  // namespace sorvane::testing
