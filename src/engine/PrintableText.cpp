/*
 * Decodes UTF-8 one character at a time, and uses that to check a text or to make its control
 * characters and broken bytes visible as escapes. utf8_sequence_at returns how many bytes a
 * character takes, or 0 when none is well formed there; escape() and is_valid_utf8() step through
 * the text by that length.
 */
#include "PrintableText.h"

#include <cstdio>

namespace sorvane {

namespace {

// Characters that move the cursor, break the line or turn the order of what
// follows: never shown as themselves.
bool is_control(std::uint32_t cp)
{
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F ||
           cp == 0x061C;
}

std::string hex_escape(const char* format, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

namespace PrintableText {

// `i` must lie inside the text. `cp` means something only when the result is not 0, as a sequence
// that fails halfway leaves a partial value.
std::size_t utf8_sequence_at(const std::string& text, std::size_t i, std::uint32_t& cp)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Refuses values written longer than needed (E0 80 80 gives 0, below 0x800), surrogates, and
    // values past the last code point (F4 90 80 80 gives 0x110000).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

std::string escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = utf8_sequence_at(text, i, cp);
        if (length == 0) {
            out += hex_escape("\\x%02X", static_cast<unsigned char>(text[i]));
            // Only one byte is skipped, so that a good character right after a broken one is still
            // shown.
            ++i;
            continue;
        }
        if (is_control(cp))
            out += cp < 0x80 ? hex_escape("\\x%02X", cp) : hex_escape("\\u%04X", cp);
        else
            out.append(text, i, length);
        i += length;
    }
    return out;
}

bool is_valid_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = utf8_sequence_at(text, i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

}  // namespace PrintableText

}  // namespace sorvane
