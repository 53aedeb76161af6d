#pragma once

#include "PlatformServices.h"

#include <cstdint>
#include <string>

namespace sorvane {

// A file that several processes append to at once, opened by name in a
// folder (see PlatformServices::open_append_file). Only a regular file is
// ever opened: a link, a pipe or a device of that name is refused, and the
// open never waits.
//
// The descriptor is append-only, so each append lands at the end of the file
// whatever the others wrote meanwhile. What cannot be made atomic by the
// system alone (checking that the file still bears its name, setting it
// aside) is done under a lock that every process that opens the file by its
// name shares.
class AppendFile {
public:
    virtual ~AppendFile() = default;

    // Writes `bytes` at the end of the file in one write call. A write that
    // takes fewer bytes (a full disk) is an error.
    virtual Status append(const std::string& bytes) = 0;
    // Takes the shared lock if nobody holds it: true when taken, false when
    // another opening (this process's or another's) holds it now. Never waits.
    virtual Result<bool> try_lock() = 0;
    virtual void unlock() = 0;
    // Whether the file's name in its folder still names this very file
    // (another process may have renamed it meanwhile, or put another file in
    // its place). A name that is gone is false, not an error.
    virtual Result<bool> still_named() = 0;
    virtual Result<std::uint64_t> size() = 0;
    // Gives this file the name `name` in the same folder, replacing a file of
    // that name; the file stays open under its new name.
    virtual Status rename_to(const std::string& name) = 0;
    // The file's path of the host system, for messages.
    virtual const std::string& path() const = 0;
};

}  // namespace sorvane
