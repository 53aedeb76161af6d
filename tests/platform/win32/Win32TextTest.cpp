/*
 * Checks the conversions between UTF-16 and byte strings, and the extended paths that Win32Path
 * builds from UTF-8 input. The text tests run tables of pairs through to_utf8 and to_wide, lone
 * surrogates and malformed bytes among them, and show the bytes in hex on a mismatch. Of the path
 * tests, only the last depends on process state, the working directory.
 */
#include "Win32Path.h"
#include "Win32Text.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace sorvane::win32;

namespace {

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up stay positive: 0xC3 picks digits 12 and 3 and gives "C3
    // ". A negative char would index before the table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

}  // namespace

TEST(Win32Text, Utf16NamesSurviveTheRoundTripUnitForUnit)
{
    // Every name a Windows listing can give must come back to the same units.
    const std::wstring names[] = {
        L"plain.txt",
        L"\u4e34\u65f6\u6587\u4ef6",                             // Chinese
        std::wstring(L"e") + wchar_t(0xD83D) + wchar_t(0xDE00),  // emoji: a surrogate pair
        std::wstring(L"a") + wchar_t(0xD800) + L"b",             // lone high surrogate
        std::wstring(L"a") + wchar_t(0xDC00) + L"b",             // lone low surrogate
        std::wstring(L"x") + wchar_t(0xDC00) + wchar_t(0xD800),  // pair in the wrong order
        std::wstring(L"end") + wchar_t(0xDBFF),                  // high surrogate at the end
        std::wstring(1, wchar_t(0xDFFF)),
        std::wstring(L"nul\0inside", 10),
        L"\uFFFD\uFFFF",
    };
    // The name with a NUL inside was built with its length of 10, so a conversion that stopped at
    // the NUL would lose "inside" and fail here.
    for (const std::wstring& name : names) {
        const std::string utf8 = to_utf8(name);
        EXPECT_EQ(to_wide(utf8), name) << hex(utf8);
    }
}

TEST(Win32Text, EncodesAsUtf8AndLoneSurrogatesInTheirThreeByteForm)
{
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    // U+D800 is 1101 100000 000000 in bits, which fills the three-byte pattern as ED A0 80. The
    // pair D83D DE00 must be joined to U+1F600 first and takes four bytes.
    const Case cases[] = {
        {L"abc", "abc"},
        {L"\u00e9", "\xC3\xA9"},
        {L"\u4e2d", "\xE4\xB8\xAD"},
        {std::wstring() + wchar_t(0xD83D) + wchar_t(0xDE00), "\xF0\x9F\x98\x80"},
        {std::wstring(1, wchar_t(0xD800)), "\xED\xA0\x80"},
        {std::wstring(1, wchar_t(0xDC00)), "\xED\xB0\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(to_utf8(c.wide)), hex(c.utf8));
        EXPECT_EQ(to_wide(c.utf8), c.wide) << hex(c.utf8);
    }
}

TEST(Win32Text, BytesThatAreNoUtf8BecomeReplacementCharacters)
{
    // Not a name any listing produces, but it must neither crash nor swallow
    // the characters around it.
    struct Case {
        std::string utf8;
        std::wstring wide;
    };
    // Each bad byte gives one U+FFFD in these rows. F4 takes a second byte of at most 8F, so F4 90
    // 80 80 counts as four bad bytes. The first literal is split because \xFFb would be read as
    // one escape.
    const Case cases[] = {
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xC3", L"\uFFFD"},                       // cut off
        {"\xE4\xB8", L"\uFFFD\uFFFD"},             // cut off, then a lone continuation byte
        {"\xC0\xAF", L"\uFFFD\uFFFD"},             // overlong
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(to_wide(c.utf8), c.wide) << hex(c.utf8);
}

TEST(Win32PathTest, BuildsExtendedPathsTheWayTheSystemWouldNormalise)
{
    struct Case {
        const char* in;
        const wchar_t* full;
        const wchar_t* root;
    };
    // C:/a//b/./c/../d/ loses its empty and "." parts, c is taken back by "..", and the closing
    // slash goes, which leaves C:\a\b\d. A ".." at the root stays at the root.
    const Case cases[] = {
        {"C:\\Windows\\Temp", L"\\\\?\\C:\\Windows\\Temp", L"\\\\?\\C:\\"},
        {"C:\\", L"\\\\?\\C:\\", L"\\\\?\\C:\\"},
        {"d:", L"\\\\?\\d:\\", L"\\\\?\\d:\\"},
        {"C:/a//b/./c/../d/", L"\\\\?\\C:\\a\\b\\d", L"\\\\?\\C:\\"},
        {"C:\\..\\..\\x", L"\\\\?\\C:\\x", L"\\\\?\\C:\\"},
        {"C:\\name.\\trailing ", L"\\\\?\\C:\\name.\\trailing ", L"\\\\?\\C:\\"},  // kept: only \\?\ reaches them
        {"\\\\server\\share\\dir\\f.txt", L"\\\\?\\UNC\\server\\share\\dir\\f.txt", L"\\\\?\\UNC\\server\\share\\"},
        {"\\\\?\\C:\\already\\there", L"\\\\?\\C:\\already\\there", L"\\\\?\\C:\\"},
        {"\\\\?\\UNC\\srv\\sh\\x", L"\\\\?\\UNC\\srv\\sh\\x", L"\\\\?\\UNC\\srv\\sh\\"},
    };
    for (const Case& c : cases) {
        const auto p = Win32Path::from_utf8(c.in);
        ASSERT_TRUE(p.ok()) << c.in;
        EXPECT_EQ(p->full(), c.full) << c.in;
        EXPECT_EQ(p->root(), c.root) << c.in;
        EXPECT_EQ(p->shown(), c.in);
    }
    EXPECT_TRUE(Win32Path::from_utf8("C:\\")->is_root());
    EXPECT_FALSE(Win32Path::from_utf8("C:\\x")->is_root());
    EXPECT_EQ(Win32Path::from_utf8("C:\\")->search_pattern(), L"\\\\?\\C:\\*");
    EXPECT_EQ(Win32Path::from_utf8("C:\\x")->search_pattern(), L"\\\\?\\C:\\x\\*");
    for (const char* bad : {"", "\\\\server", "\\\\server\\"})
        EXPECT_FALSE(Win32Path::from_utf8(bad).ok()) << bad;
    // The length 6 keeps the NUL and the b in the string; without it the input would be the valid
    // path C:\a.
    EXPECT_FALSE(Win32Path::from_utf8(std::string("C:\\a\0b", 6)).ok());
}

TEST(Win32PathTest, RelativePathsResolveAgainstTheWorkingDirectory)
{
    wchar_t cwd[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
    ASSERT_GT(n, 0u);
    std::wstring expected = L"\\\\?\\" + std::wstring(cwd, n);
    // The working directory ends in a backslash only when it is a root such as C:\, so the
    // separator is added just where it is lacking.
    if (expected.back() != L'\\')
        expected += L'\\';
    expected += L"sub\\file.txt";
    const auto p = Win32Path::from_utf8("sub\\.\\file.txt");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->full(), expected);
}
