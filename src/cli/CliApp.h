#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace sorvane {

class DiskCleaner;
class PlatformServices;
struct SysError;

// sorvane-cli: the engine on the command line, for scripts, benchmarks and
// checks on Windows. Scans and cleans run exactly as the window's workers run
// them, one category after another, in the category table's order.
//
//   sorvane-cli drives [--json]
//   sorvane-cli scan   [--drive X:] [--json] [--items] [KEY...]
//   sorvane-cli clean  [--drive X:] [--json] [--exclude PATH]... --yes KEY...
//   sorvane-cli duplicates [--json] [--min-size BYTES]
//                          [--keep oldest|newest|FOLDER [--move-to-bin --yes]] FOLDER...
//   sorvane-cli usage [--json] [--depth N] [--top N] [--method auto|walk|mft] PATH
//
// Exit status: 0 done; 1 a category failed, a clean left files it could not
// remove (the rest was still done) or the result could not be written;
// 2 bad arguments (nothing was scanned or cleaned).
class CliApp {
public:
    CliApp(PlatformServices& platform, std::ostream& out, std::ostream& err);

    int run(int argc, char** argv);

private:
    int run_drives(bool json);
    int run_list_drive_command(const std::string& drive, const std::string& method, bool json);
    int run_scan(const std::string& drive, const std::vector<std::string>& keys, bool json, bool with_items);
    int run_clean(const std::string& drive, const std::vector<std::string>& keys,
                  const std::vector<std::string>& excludes, bool json);
    // The status once the output has been flushed: 1 when it could not be written.
    int written(int status);

    // Checks the drive and the keys; prints the problem and returns false.
    bool resolve(DiskCleaner& cleaner, const std::string& drive_option, std::vector<std::string>& keys,
                 bool keys_required);

    PlatformServices& platform_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace sorvane
