#pragma once

#include "CliApp.h"
#include "FixtureTree.h"
#include "PlatformServices.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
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

// A whole file's bytes; empty when it is not there.
inline std::string read_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `content` to a file of the tree (its folders made), modified
// `age_seconds` ago.
inline void put_file(FixtureTree& tree, const std::string& relative, const std::string& content,
                     std::int64_t age_seconds)
{
    tree.write_file(relative, 0);
    std::ofstream(tree.native(relative), std::ios::binary) << content;
    tree.set_mtime_ns(relative, now_ns() - age_seconds * 1000000000LL);
}

// RFC 4648 base64 back to bytes (the output's "*_base64" fields).
inline std::string base64_decode(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        bits = (bits << 6) | static_cast<std::uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFFu);
        }
    }
    return out;
}

}  // namespace sorvane::testing
