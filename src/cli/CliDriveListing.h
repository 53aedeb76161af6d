#pragma once

#include <iosfwd>
#include <string>

namespace sorvane {

class PlatformServices;

// sorvane-cli list-drive [--drive X:] [--method auto|mft|walk] [--json]
// (not shown in --help): lists a whole drive once and says how (the drive's
// table, or the walk and why), with the counts, the bytes, the time it took
// and, for the table, its memory per entry. For benchmarks, and for seeing on
// a Windows machine whether the table is used and why not.
// Exit status: 0 done; 1 --method mft and the drive has no readable table;
// 2 bad arguments.
int run_list_drive(PlatformServices& platform, std::ostream& out, std::ostream& err, const std::string& root,
                   const std::string& method, bool json_output);

}  // namespace sorvane
