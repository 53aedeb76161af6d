#pragma once

#ifndef _WIN32

#include <string>

namespace sorvane::testing {

// What a program run left behind.
struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a shell command line with no input (an Enter prompt returns at once)
// and collects both output streams.
ProgramRun run_program(const std::string& command_line);

// `text` as one shell word.
std::string shell_quote(const std::string& text);

}  // namespace sorvane::testing

#endif
