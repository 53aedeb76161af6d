#include "OutputText.h"

#include "PrintableText.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace sorvane {

namespace OutputText {

std::string base64(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3Fu] : '=';
    }
    return out;
}

void put_name(nlohmann::json& record, const std::string& field, const std::string& name)
{
    if (PrintableText::is_valid_utf8(name)) {
        record[field] = name;
        return;
    }
    std::string shown;
    for (std::size_t i = 0; i < name.size();) {
        std::uint32_t cp = 0;
        const std::size_t length = PrintableText::utf8_sequence_at(name, i, cp);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";  // U+FFFD for each byte that is not UTF-8
            ++i;
        } else {
            shown.append(name, i, length);
            i += length;
        }
    }
    record[field] = shown;
    record[field + "_base64"] = base64(name);
}

}  // namespace OutputText

}  // namespace sorvane
