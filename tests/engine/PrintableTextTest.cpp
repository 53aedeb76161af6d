/*
 * Checks, with tables of literal byte strings, how text is escaped for display and which byte
 * sequences count as well-formed UTF-8.
 */
#include "PrintableText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace sorvane;

TEST(PrintableTextTest, EscapesControlsAndBytesThatAreNoText)
{
    // The NUL case passes its length, 5, because construction from a bare literal would stop at
    // the NUL. The override case splits its literal since a hex escape would otherwise swallow the
    // "f" of "fdp".
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Users\\测试 📁\\a b.txt", "C:\\Users\\测试 📁\\a b.txt"},
        {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
        {"\x1b[31mred", "\\x1B[31mred"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7F"},
        {"nel\xc2\x85", "nel\\u0085"},                        // a C1 control
        {"\xe2\x80\xae" "fdp.exe", "\\u202Efdp.exe"},         // right-to-left override
        {"line\xe2\x80\xa8sep", "line\\u2028sep"},
        {"bad\xff", "bad\\xFF"},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                  // an unpaired surrogate's lossless form
        {"cut\xe6\xb5", "cut\\xE6\\xB5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintableText::escape(c.first), c.second) << c.second;
}

TEST(PrintableTextTest, Utf8Validity)
{
    // F4 8F BF BF is U+10FFFF, the last code point, so F4 90 80 80 is the first sequence beyond
    // it.
    const std::pair<std::string, bool> utf8[] = {
        {"", true}, {"plain", true}, {"测试📁", true}, {"\xf4\x8f\xbf\xbf", true},
        {"\xc0\xaf", false},          // overlong '/'
        {"\xe0\x80\xaf", false},      // overlong
        {"\xed\xa0\x80", false},      // surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xe6\xb5", false},          // cut short
        {"\x80", false},
        {"\xff", false},
    };
    // Inputs are escaped in the failure message because several are not valid UTF-8.
    for (const auto& c : utf8)
        EXPECT_EQ(PrintableText::is_valid_utf8(c.first), c.second) << PrintableText::escape(c.first);
}
