#pragma once

#ifdef __linux__

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane::testing {

// What a body run in its own mount namespace reported.
struct PrivateMountsOutcome {
    bool skipped = false;  // no namespace to be had; `text` says why
    std::string text;      // the body's failures, empty when it found none
};

// Runs `body` in a child process with a private mount namespace, so that the
// mounts it makes are seen by nobody else and vanish with it. Needs root (or
// a user namespace that allows it). The body returns its failures as text.
inline PrivateMountsOutcome run_with_private_mounts(const std::function<std::string()>& body)
{
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0)
        return {true, std::string("no pipe: ") + std::strerror(errno)};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return {true, std::string("no child process: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        std::string report;
        if (::unshare(CLONE_NEWNS) != 0)
            report = std::string("S") + "no private mount namespace (unshare: " + std::strerror(errno) + ")";
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            report = std::string("S") + "mounts cannot be made private: " + std::strerror(errno);
        else {
            try {
                report = "R" + body();
            } catch (const std::exception& e) {
                report = std::string("R") + "exception: " + e.what();
            } catch (...) {
                report = "Rexception";
            }
        }
        std::size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(pipe_fds[1], report.data() + done, report.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        return {false, "the child ended abnormally: " + report};
    return {report[0] == 'S', report.substr(1)};
}

// Bind-mounts `from` onto `onto` (both native); an error text, or empty.
inline std::string bind_mount(const std::string& from, const std::string& onto)
{
    if (::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return "bind mount of " + from + " onto " + onto + " failed: " + std::strerror(errno) + "\n";
    return {};
}

}  // namespace sorvane::testing

#endif
