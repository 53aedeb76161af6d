/*
 * Formats numbers through std::to_chars, which ignores the locale, and picks the unit before
 * rounding.
 */
#include "SizeFormat.h"

#include <charconv>

namespace sorvane {

std::string format_fixed(double value, int decimals)
{
    char buf[400];  // enough for any double in fixed notation
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (res.ec != std::errc())
        return "nan";
    // to_chars writes no terminating null, so res.ptr marks the end.
    return std::string(buf, res.ptr);
}

std::string format_size(double size_mb)
{
    if (size_mb > 1024.0)
        return format_fixed(size_mb / 1024.0, 2) + " GB";
    return format_fixed(size_mb, 2) + " MB";
}

}  // namespace sorvane
