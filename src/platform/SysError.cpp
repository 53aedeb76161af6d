/*
 * Formats a SysError as one line; without a message the code stands in.
 */
#include "SysError.h"

namespace sorvane {

std::string SysError::text() const
{
    std::string out = message.empty() ? "error " + std::to_string(code) : message;
    if (!path.empty())
        out += ": " + path;
    return out;
}

}  // namespace sorvane
