/*
 * Turns the little-endian UTF-16 units of a name into UTF-8, joining surrogate pairs before each
 * code point is encoded. A forbidden unit stops the loop at once, so `out` may already hold the
 * units before it when false comes back.
 */
#include "Utf16Name.h"

namespace sorvane::mft {

namespace {

void append_code_point(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool append_name_utf8(std::string& out, ByteView utf16)
{
    // An odd last byte is left out by the division.
    const std::size_t units = utf16.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t cp = utf16.u16(2 * i);
        if (cp == 0 || cp == '/' || cp == '\\')
            return false;
        // A high surrogate in the last unit has no partner to read, so it goes through alone as
        // three bytes.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units) {
            const std::uint32_t low = utf16.u16(2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        append_code_point(out, cp);
    }
    return true;
}

}  // namespace sorvane::mft
