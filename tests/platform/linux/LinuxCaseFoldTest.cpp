// The Linux stand-in compares names by Unicode's simple case folding.
#include "CaseFold.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace sorvane;

namespace {

std::string utf8(char32_t cp)
{
    std::string out;
    append_utf8(out, cp);
    return out;
}

}  // namespace

TEST(LinuxCaseFold, FoldsAsUnicodesSimpleCaseFolding)
{
    struct Case {
        const char* what;
        std::string text;
        std::string folded;
    };
    const Case cases[] = {
        {"ASCII", "C:\\Users\\Me\\REPORT.docx", "c:\\users\\me\\report.docx"},
        {"Latin-1", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                          // ÉTÉ -> été
        {"every second code point", "\xC4\x80\xC4\x81\xC5\xB8", "\xC4\x81\xC4\x81\xC3\xBF"},  // Āā Ÿ -> āā ÿ
        {"Greek final sigma", "\xCE\xA3\xCF\x82", "\xCF\x83\xCF\x83"},                     // Σς -> σσ
        {"Cyrillic", "\xD0\x9F\xD0\xA0\xD0\x9E", "\xD0\xBF\xD1\x80\xD0\xBE"},             // ПРО -> про
        {"Kelvin sign", "\xE2\x84\xAA", "k"},                                              // K -> k
        {"capital sharp s", "\xE1\xBA\x9E", "\xC3\x9F"},                                   // ẞ -> ß, never "ss"
        {"sharp s stays", "\xC3\x9F", "\xC3\x9F"},
        {"dotted capital I has no simple folding", "\xC4\xB0", "\xC4\xB0"},
        {"Cherokee small letters fold to capitals", "\xEA\xAD\xB0", "\xE1\x8E\xA0"},     // ꭰ -> Ꭰ
        {"beyond 16 bits", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                       // 𐐀 -> 𐐨
        {"fullwidth", "\xEF\xBC\xA1", "\xEF\xBD\x81"},                                     // Ａ -> ａ
        {"no case", "\xE6\x97\xA5\xE5\xBF\x97.txt", "\xE6\x97\xA5\xE5\xBF\x97.txt"},
        {"not UTF-8 stays byte for byte", "A\xFF\xC3(\xED\xA0\x80Z", "a\xFF\xC3(\xED\xA0\x80z"},
        {"a cut sequence at the end", "A\xE6\x97", "a\xE6\x97"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fold_case(c.text), c.folded) << c.what;
}

// Folding twice changes nothing more, and a folded name is never longer in
// characters: a folder's key stays the prefix of its files' keys.
TEST(LinuxCaseFold, EveryCodePointFoldsToOneThatStaysPut)
{
    int changed = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        const std::string once = fold_case(utf8(cp));
        ASSERT_EQ(fold_case(once), once) << std::hex << static_cast<unsigned>(cp);
        ASSERT_EQ(fold_case(utf8(cp) + "\\x"), once + "\\x");
        changed += once != utf8(cp) ? 1 : 0;
    }
    // CaseFolding.txt 15.0 has 1,454 simple foldings (status C and S).
    EXPECT_EQ(changed, 1454);
}
