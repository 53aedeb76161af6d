#pragma once

#include "CliApp.h"
#include "PlatformServices.h"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace sorvane::testing {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs `sorvane-cli ARGS...` in this process over `platform`. `out_stream`,
// when given, takes the standard output instead (a stream that fails, say);
// `out` is then empty.
inline CliRun run_cli(PlatformServices& platform, std::vector<std::string> args, std::ostream* out_stream = nullptr)
{
    args.insert(args.begin(), "sorvane-cli");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ostringstream out, err;
    CliApp app(platform, out_stream ? *out_stream : out, err);
    const int status = app.run(static_cast<int>(args.size()), argv.data());
    return {status, out.str(), err.str()};
}

}  // namespace sorvane::testing
