#include "Utf16Name.h"

#include "Utf8.h"

namespace sorvane::mft {

bool append_name_utf8(std::string& out, ByteView utf16)
{
    const std::size_t units = utf16.size() / 2;
    // "." and ".." are no file's name: a path built with one names the folder
    // itself or the one above it, which every system reads so, and the walk
    // never gives them. A table that holds one is damaged or made up.
    const auto dot = [&utf16](std::size_t i) { return utf16.u16(2 * i) == '.'; };
    if ((units == 1 && dot(0)) || (units == 2 && dot(0) && dot(1)))
        return false;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t cp = utf16.u16(2 * i);
        if (cp == 0 || cp == '/' || cp == '\\')
            return false;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = utf16.u16(2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        append_utf8(out, cp);
    }
    return true;
}

}  // namespace sorvane::mft
