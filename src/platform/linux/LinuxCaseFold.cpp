/*
 * Folds the case of UTF-8 text one code point at a time. fold_case lowers ASCII itself, sends the
 * rest through decode and the range table behind fold_code_point, then encodes the result again.
 * Bytes that decode rejects are copied as they are, so no input is an error.
 */
#include "CaseFold.h"

#include "LinuxCaseFoldTable.h"
#include "Utf8.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace sorvane {

namespace {

std::uint32_t fold_code_point(std::uint32_t cp)
{
    using case_fold_table::kRanges;
    using case_fold_table::Range;
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
    // The last range that starts at or before the code point.
    const Range* end = std::end(kRanges);
    // The search needs the ranges sorted by their first code point.
    const Range* it = std::upper_bound(std::begin(kRanges), end, cp,
                                       [](std::uint32_t c, const Range& r) { return c < r.first; });
    if (it == std::begin(kRanges))
        return cp;
    const Range& r = *(it - 1);
    const std::uint32_t offset = cp - r.first;
    // A range covers every stride-th code point, count of them. With first 0x100, stride 2 and
    // count 3, 0x104 is folded, 0x103 falls between members and 0x106 lies past the end.
    if (offset % r.stride != 0 || offset / r.stride >= r.count)
        return cp;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(cp) + r.delta);
}

bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The code point of a well-formed UTF-8 sequence at `i` and its length; a
// length of 0 for anything else (a stray byte, an overlong form, a surrogate).
std::pair<std::uint32_t, std::size_t> decode(std::string_view s, std::size_t i)
{
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    std::uint32_t least = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only values beyond
    // 0x10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (i + length > s.size())
        return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if (!continuation(b))
            return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 passes the byte checks but yields 0, below the least value 0x800, and is refused
    // here.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {0, 0};
    return {cp, length};
}


}  // namespace

std::string fold_case(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++i;
            continue;
        }
        const auto [cp, length] = decode(text, i);
        if (length == 0) {
            out += text[i];  // not UTF-8: the byte itself
            // Only one byte is skipped, so a valid sequence right after a stray byte is still
            // folded.
            ++i;
            continue;
        }
        append_utf8(out, static_cast<char32_t>(fold_code_point(cp)));
        i += length;
    }
    return out;
}

}  // namespace sorvane
