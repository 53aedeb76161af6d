#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace sorvane {

class DiskCleaner;
class PlatformServices;

// sorvane-cli: the engine on the command line, for scripts, benchmarks and
// checks on Windows. Scans and cleans run exactly as the window's workers run
// them, one category after another, in the category table's order.
//
//   sorvane-cli drives [--json]
//   sorvane-cli scan   [--drive X:] [--json] [KEY...]
//   sorvane-cli clean  [--drive X:] [--json] --yes KEY...
//   sorvane-cli duplicates [--json] [--min-size BYTES] FOLDER...
//
// Exit status: 0 done; 1 a category failed (the others were still done);
// 2 bad arguments (nothing was scanned or cleaned).
class CliApp {
public:
    CliApp(PlatformServices& platform, std::ostream& out, std::ostream& err);

    int run(int argc, char** argv);

private:
    int run_drives(bool json);
    int run_scan(const std::string& drive, const std::vector<std::string>& keys, bool json);
    int run_clean(const std::string& drive, const std::vector<std::string>& keys, bool json);

    // Checks the drive and the keys; prints the problem and returns false.
    bool resolve(DiskCleaner& cleaner, const std::string& drive_option, std::vector<std::string>& keys,
                 bool keys_required);

    PlatformServices& platform_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace sorvane
