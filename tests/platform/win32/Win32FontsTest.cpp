// Which installed fonts the system's own text drawing cannot outline: the
// ones for which the window leaves Qt's native font engine (see the GUI
// start). Under Wine the prefix sees the host's fonts, among them the
// bitmap-only Noto Color Emoji of Debian's fonts-noto-color-emoji.
#include "Win32Platform.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <windows.h>

using namespace sorvane;

namespace {

int CALLBACK note_family(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM seen)
{
    auto* families = reinterpret_cast<std::vector<std::pair<std::wstring, DWORD>>*>(seen);
    families->emplace_back(font->lfFaceName, type);
    return 1;
}

// Every family GDI lists, with its font type.
std::vector<std::pair<std::wstring, DWORD>> installed_families()
{
    std::vector<std::pair<std::wstring, DWORD>> families;
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, &note_family, reinterpret_cast<LPARAM>(&families), 0);
    DeleteDC(dc);
    return families;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST(Win32Fonts, ABitmapOnlyColourFontIsFoundAndNoOutlineFontIs)
{
    const auto families = installed_families();
    const bool has_bitmap_emoji = std::any_of(families.begin(), families.end(),
                                              [](const auto& f) { return f.first == L"Noto Color Emoji"; });
    if (!has_bitmap_emoji)
        GTEST_SKIP() << "no bitmap-only colour font installed here (Debian's fonts-noto-color-emoji under Wine)";
    Win32Platform platform;
    const std::vector<std::string> found = platform.fonts_without_outlines();
    EXPECT_TRUE(contains(found, "Noto Color Emoji"));
    // No TrueType or OpenType family is ever named: they all have outlines.
    for (const auto& [face, type] : families)
        if (type & TRUETYPE_FONTTYPE) {
            std::string narrow(face.begin(), face.end());
            EXPECT_FALSE(contains(found, narrow)) << narrow;
        }
    // Old bitmap fonts (.fon) have no character map: Qt draws them without trouble.
    EXPECT_FALSE(contains(found, "MS Sans Serif"));
    EXPECT_FALSE(contains(found, "System"));
}
