/*
 * Turns names, times and values into fields and text for JSON output. put_name stores valid UTF-8
 * as it is and sends other names through readable and base64. write_indented and
 * append_json_string produce text directly, for output written in pieces.
 */
#include "OutputText.h"

#include "PrintableText.h"
#include "WallClock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <ostream>

namespace sorvane {

namespace OutputText {

std::string base64(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes begun: 4 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t group = 0;
        // Without the cast, a byte from 0x80 up could be sign-extended and overwrite the bits
        // already gathered.
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // `n` bytes fill n + 1 digits and "=" pads the rest: the single byte "M" (0x4D) gives
        // digits 19 and 16, so "TQ==".
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3Fu] : '=';
    }
    return out;
}

std::string readable(const std::string& name)
{
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = PrintableText::utf8_sequence_at(name, i, cp);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";  // U+FFFD for each byte that is not UTF-8
            // Only one byte is skipped, so a valid sequence right after a bad byte is still found.
            ++i;
        } else {
            shown.append(name, i, length);
            i += length;
        }
    }
    return shown;
}

void put_name(nlohmann::json& record, const std::string& field, const std::string& name)
{
    if (PrintableText::is_valid_utf8(name)) {
        record[field] = name;
        return;
    }
    record[field] = readable(name);
    record[field + "_base64"] = base64(name);
}

void write_indented(std::ostream& out, const nlohmann::json& value, const std::string& indent)
{
    // Inside a string a line break is always escaped: every break of the
    // dump is one between values, and takes the indentation of its place.
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::size_t from = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        out.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
        out << indent;
        from = at + 1;
    }
    // The last line has no break after it; what follows is left to the caller.
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

void append_json_string(std::string& out, const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Plain characters are not copied singly but as a run, once an escape or the end is
        // reached. Bytes of multi-byte UTF-8 count as plain, which needs the unsigned type.
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text, plain_from, i - plain_from);
        plain_from = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out.append(text, plain_from, std::string::npos);
    out += '"';
}

nlohmann::json local_time(const std::optional<FileTime>& time)
{
    if (time) {
        if (const auto text = WallClock::format_local(*time))
            return *text;
    }
    return nullptr;
}

}  // namespace OutputText

}  // namespace sorvane
