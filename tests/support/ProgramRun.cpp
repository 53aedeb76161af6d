/*
 * Runs a command line through popen, which delivers standard output only; standard error goes to a
 * temporary file that is read once the program has ended and then deleted.
 */
#include "ProgramRun.h"

#ifndef _WIN32

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace sorvane::testing {

ProgramRun run_program(const std::string& command_line)
{
    ProgramRun r;
    char err_name[] = "/tmp/sorvane-test-stderr-XXXXXX";
    const int err_fd = ::mkstemp(err_name);
    if (err_fd < 0)
        return r;
    ::close(err_fd);
    // The parentheses apply both redirections to the whole line, not just to the last command of
    // "a; b".
    FILE* pipe = ::popen(("(" + command_line + ") </dev/null 2>" + shell_quote(err_name)).c_str(), "r");
    if (pipe) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
            r.out.append(buf, n);
        const int st = ::pclose(pipe);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::ifstream err(err_name, std::ios::binary);
    std::ostringstream text;
    text << err.rdbuf();
    r.err = text.str();
    ::unlink(err_name);
    return r;
}

// A single quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace sorvane::testing

#endif
