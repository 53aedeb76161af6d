/*
 * Starts a program with both outputs redirected into pipes, collects what it writes and reports
 * how it ended, with one implementation for Windows and one for POSIX systems. Both build the
 * child's environment through the same merge, start the child, close their own copies of the write
 * ends and then read until the child is done or the deadline passes. They differ in when they
 * stop: the Windows loop watches the process itself, while the POSIX loop waits for the end of
 * both pipes and reaps the process afterwards. A child that cannot be started, is ended at the
 * deadline or dies by a POSIX signal leaves the status at its default.
 */
#include "ChildProgram.h"

#include <chrono>
#include <cstring>
#include <map>

#ifdef _WIN32
#include "Win32Text.h"

#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace sorvane::testing {

namespace {

// This process's environment with the overrides set over it, NAME=value each.
std::vector<std::string> merged_environment(const std::vector<std::string>& current,
                                            const std::vector<std::string>& overrides)
{
    // A later entry replaces an earlier one of the same name: PATH=/bin followed by an override
    // PATH=/x leaves just PATH=/x.
    std::map<std::string, std::string> by_name;  // Windows sorts its block by name, too
    for (const std::vector<std::string>* list : {&current, &overrides})
        for (const std::string& entry : *list) {
            // Windows keeps per-drive folders as "=C:=C:\..." entries: the
            // name starts after the first character.
            const std::size_t eq = entry.find('=', 1);
            // An entry without "=" after its first character is dropped. "=C:=C:\work" is stored
            // under the name "=C:".
            if (eq != std::string::npos)
                by_name[entry.substr(0, eq)] = entry;
        }
    std::vector<std::string> out;
    for (auto& [name, entry] : by_name)
        out.push_back(entry);
    return out;
}

}  // namespace

#ifdef _WIN32

namespace {

// One argument as the C runtime's parser reads it back.
std::wstring quoted(const std::wstring& arg)
{
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special to the parser only before a quote. A run before a quote is
        // doubled and one more escapes the quote, so one backslash and a quote become three and a
        // quote; before other characters the run stays as it is.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

std::vector<std::string> current_environment()
{
    std::vector<std::string> out;
    wchar_t* block = GetEnvironmentStringsW();
    // The block is a row of null-terminated strings ended by an empty one, so each step skips the
    // text and its terminator.
    for (const wchar_t* p = block; p && *p; p += wcslen(p) + 1)
        out.push_back(win32::to_utf8(p));
    if (block)
        FreeEnvironmentStringsW(block);
    return out;
}

// Takes what the pipe holds now, without waiting for more.
void read_available(HANDLE pipe, std::string& into)
{
    DWORD available = 0;
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buf[4096];
        DWORD n = 0;
        // Asks for no more than the peek reported, so the read does not block. A broken pipe makes
        // the peek fail, which ends the loop.
        if (!ReadFile(pipe, buf, available < sizeof buf ? available : DWORD(sizeof buf), &n, nullptr) || n == 0)
            return;
        into.append(buf, n);
    }
}

}  // namespace

ChildRun run_child(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, int timeout_ms)
{
    ChildRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out_read = nullptr, out_write = nullptr, err_read = nullptr, err_write = nullptr;
    // On this failure the status stays -1 and err stays empty.
    if (!CreatePipe(&out_read, &out_write, &inherit, 0) || !CreatePipe(&err_read, &err_write, &inherit, 0))
        return run;
    // The pipes were created inheritable for the child's sake; the read ends belong to this
    // process alone and must not be passed on.
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);

    // CreateProcessW gets no separate program name, so it takes the program from the first token
    // here; quoting keeps a path with spaces in one piece.
    std::wstring command_line = quoted(win32::to_wide(program));
    for (const std::string& arg : args)
        command_line += L" " + quoted(win32::to_wide(arg));
    std::wstring block;
    for (const std::string& entry : merged_environment(current_environment(), env))
        block += win32::to_wide(entry) + L'\0';
    // A second terminator after the last entry ends the block.
    block += L'\0';

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    PROCESS_INFORMATION process{};
    // Handle inheritance must be on for the pipe ends to reach the child, and the Unicode flag is
    // needed because the block is wide text. The command line is passed as a writable buffer,
    // which this function requires.
    const BOOL started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE,
                                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr,
                                        &startup, &process);
    CloseHandle(out_write);
    CloseHandle(err_write);
    CloseHandle(nul);
    if (!started) {
        CloseHandle(out_read);
        CloseHandle(err_read);
        run.err = "could not start " + program;
        return run;
    }
    // Both pipes are drained while the child runs (one that fills a pipe
    // nobody reads would stall), and once more when it has ended. A pipe's
    // end of file is never waited for: a process the child started (Wine's
    // console host) may hold the pipe open after the child is gone.
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeout_ms);
    for (;;) {
        read_available(out_read, run.out);
        read_available(err_read, run.err);
        // The 10 ms wait also sets the pace at which the pipes are polled.
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0)
            break;
        if (timeout_ms > 0 && GetTickCount64() >= deadline) {
            run.timed_out = true;
            TerminateProcess(process.hProcess, 1);
            // Termination is asynchronous, so the process is waited for before the last drain.
            WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    read_available(out_read, run.out);
    read_available(err_read, run.err);
    DWORD code = 0;
    // After a timeout the code would be the 1 given to TerminateProcess, so it is not taken. A
    // crash code such as 0xC0000005 becomes a negative int.
    if (!run.timed_out && GetExitCodeProcess(process.hProcess, &code))
        run.status = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(out_read);
    CloseHandle(err_read);
    return run;
}

#else

ChildRun run_child(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env, int timeout_ms)
{
    ChildRun run;
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the dup2 copies made below as 1
    // and 2 do not carry the flag.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0)
        return run;
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

    std::vector<std::string> current;
    for (char** e = environ; *e; ++e)
        current.emplace_back(*e);
    std::vector<std::string> environment = merged_environment(current, env);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    // These pointers lead into the strings of `environment`, which must stay unchanged until the
    // spawn. The null ends the list; argv below follows the same rule.
    envp.push_back(nullptr);
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does not search PATH, and it returns the error number instead of setting errno.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (spawned != 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        run.err = "could not start " + program + ": " + std::strerror(spawned);
        return run;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open_pipes = 2;
    // Ends when both pipes have reached end of file, so output still buffered when the child exits
    // is read as well.
    while (open_pipes > 0) {
        int wait_ms = -1;
        if (timeout_ms > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0 && !run.timed_out) {
                run.timed_out = true;
                ::kill(pid, SIGKILL);
            }
            // Once the child is killed, the poll waits without limit for the pipes to close.
            // Otherwise `left` is above 0 here.
            wait_ms = run.timed_out ? -1 : static_cast<int>(left);
        }
        if (::poll(fds, 2, wait_ms) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with data still in the pipe, so it leads to a read too; the
            // pipe is closed when a read returns 0 or fails for good.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the slot can stay in the array.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and keeps -1.
    if (!run.timed_out && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

#endif

}  // namespace sorvane::testing
