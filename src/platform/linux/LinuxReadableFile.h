#pragma once

#include "NativeFd.h"
#include "ReadableFile.h"
#include "Result.h"

#include <fcntl.h>

#include <memory>
#include <string>

namespace sorvane::linux_fs {

// How a file to be read is opened. O_NONBLOCK: a FIFO put in a file's place
// must not hang the open (readable_file() refuses it then).
constexpr int kReadableFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

// The file behind a handle opened with kReadableFileFlags, without following
// a link, for reading; anything but a regular file is refused.
Result<std::unique_ptr<ReadableFile>> readable_file(NativeFd fd, const std::string& path);

}  // namespace sorvane::linux_fs
