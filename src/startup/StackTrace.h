#pragma once

#include <string>

namespace sorvane {

// The calls that led here, one indented line each: as much of a trace as the
// platform gives (glibc names the frames; elsewhere a line says there is none).
std::string stack_trace();

}  // namespace sorvane
