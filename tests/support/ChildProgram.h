#pragma once

#include <string>
#include <vector>

namespace sorvane::testing {

// What a child program left behind.
struct ChildRun {
    int status = -1;         // its exit status; -1 when it did not exit by itself
    bool timed_out = false;  // it was still running at the deadline and was ended
    std::string out;
    std::string err;
};

// Runs `program` with `args`, no shell between: the arguments reach it as
// they are. Its environment is this process's with `env` ("NAME=value")
// set over it; its input is empty (an Enter prompt returns at once); both
// outputs are collected. With `timeout_ms` above 0, a program still running
// then is ended and the run says so. Works the same on Linux and on Windows
// (where it also runs under Wine), so that a test of a real program is one
// test on both systems.
ChildRun run_child(const std::string& program, const std::vector<std::string>& args = {},
                   const std::vector<std::string>& env = {}, int timeout_ms = 0);

}  // namespace sorvane::testing
