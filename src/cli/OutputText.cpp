/*
 * Makes names of unknown encoding fit for a terminal or a JSON document. sequence_at decodes one
 * UTF-8 sequence and is the common base: printable, is_valid_utf8 and put_name step through the
 * text with it, moving on by the sequence length. Where it finds no sequence, printable and
 * put_name replace one byte and try again at the next. put_name adds the original bytes as base64
 * when the visible text had to be altered.
 */
#include "OutputText.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>

namespace sorvane {

namespace {

// The length of the valid UTF-8 sequence that starts at text[i] (its code
// point in `cp`), or 0 when the byte there starts none.
std::size_t sequence_at(const std::string& text, std::size_t i, std::uint32_t& cp)
{
    // Read as unsigned: a plain char may be negative from 0x80 up, and the range tests below would
    // then fail.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    // Starts at C2 because C0 and C1 could only encode values below 0x80, which have a one-byte
    // form.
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
    // A sequence cut off by the end of the text is invalid; the test also keeps the loop below
    // inside the string.
    if (i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u)
            return 0;
        // Each following byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 gives 0xE9.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Catches what the byte patterns let through: overlong forms (E0 80 80 gives 0, below 0x800),
    // surrogates (ED A0 80 gives 0xD800) and values past the last code point (F4 90 80 80 gives
    // 0x110000).
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

// Characters that move the cursor, break the line or turn the order of what
// follows: never shown as themselves.
bool is_control(std::uint32_t cp)
{
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F ||
           cp == 0x061C;
}

// The longest result is six characters, since control code points end at 0x2069; the buffer has
// room to spare.
std::string hex_escape(const char* format, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

namespace OutputText {

std::string printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = sequence_at(text, i, cp);
        if (length == 0) {
            // Only one byte is consumed, so a valid character right after a broken one is still
            // recognized.
            out += hex_escape("\\x%02X", static_cast<unsigned char>(text[i]));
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

// An empty text is valid.
bool is_valid_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = sequence_at(text, i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string base64(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The exact final length, four characters for each started group of three: 4 bytes need 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n input bytes give n + 1 letters, the rest is padding: the single byte 4D becomes
        // "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3Fu] : '=';
    }
    return out;
}

// A valid name sets one field and no base64 field, so the presence of the second field tells a
// reader that the first is not exact.
void put_name(nlohmann::json& record, const std::string& field, const std::string& name)
{
    if (is_valid_utf8(name)) {
        record[field] = name;
        return;
    }
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = sequence_at(name, i, cp);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";  // U+FFFD for each byte that is not UTF-8
            ++i;
        } else {
            shown.append(name, i, length);
            i += length;
        }
    }
    record[field] = shown;
    // Different names can look the same after replacement; this field tells them apart. The bytes
    // 61 FF under "path" give "a" with one replacement character, and "path_base64" is "Yf8=".
    record[field + "_base64"] = base64(name);
}

}  // namespace OutputText

}  // namespace sorvane
