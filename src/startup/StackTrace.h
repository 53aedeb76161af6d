#pragma once

#include <string>

namespace sorvane {

// The calls that led here, one indented line each: as much of a trace as the
// platform gives. glibc names the frames; on Windows each frame is its module
// and the offset in it ("Qt5Gui.dll+0x1a2b3c"), which addr2line or a map
// file turns into a function (MinGW writes no symbols Windows can read).
// Elsewhere a line says there is none.
std::string stack_trace();

#ifdef _WIN32
// The calls that led to a fault, walked from the registers the system saved
// when it happened (a CONTEXT), the faulting instruction first.
std::string stack_trace_at(const void* context);

// Where an address lies: "module+0xoffset", or the bare address outside
// every module.
std::string code_location(const void* address);
#endif

}  // namespace sorvane
