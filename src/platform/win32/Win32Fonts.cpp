// Fonts the system's own text drawing cannot handle.
#include "Win32Platform.h"

#include "Win32Text.h"

#include <windows.h>

#include <algorithm>

namespace sorvane {

using namespace win32;

namespace {

int CALLBACK note_non_truetype_family(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM names)
{
    // Every TrueType or OpenType font has outlines; only the others are
    // worth a closer look. "@" names are the vertical forms of a family.
    auto* list = reinterpret_cast<std::vector<std::wstring>*>(names);
    const std::wstring face = font->lfFaceName;
    if (!(type & TRUETYPE_FONTTYPE) && !face.empty() && face[0] != L'@' &&
        std::find(list->begin(), list->end(), face) == list->end())
        list->push_back(face);
    return 1;  // go on
}

}  // namespace

std::vector<std::string> Win32Platform::fonts_without_outlines()
{
    std::vector<std::string> out;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return out;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    std::vector<std::wstring> candidates;
    EnumFontFamiliesExW(dc, &all, &note_non_truetype_family, reinterpret_cast<LPARAM>(&candidates), 0);

    // 'cmap' as GetFontData names tables: the four bytes in file order.
    const DWORD cmap_tag = 'c' | ('m' << 8) | ('a' << 16) | (DWORD('p') << 24);
    for (const std::wstring& face : candidates) {
        if (face.size() >= LF_FACESIZE)
            continue;
        LOGFONTW wanted{};
        face.copy(wanted.lfFaceName, face.size());
        wanted.lfCharSet = DEFAULT_CHARSET;
        wanted.lfHeight = -16;
        HFONT font = CreateFontIndirectW(&wanted);
        if (!font)
            continue;
        HGDIOBJ previous = SelectObject(dc, font);
        // GDI gives another face when it cannot give this one: only the
        // face itself says anything about it.
        wchar_t selected[LF_FACESIZE] = {};
        GetTextFaceW(dc, LF_FACESIZE, selected);
        // A character map says the font is meant to be drawn from Unicode
        // text, as Qt's engine then does; no outline metrics say GDI cannot
        // draw it that way. Bitmap fonts of old (.fon) have no such map.
        if (face == selected && GetFontData(dc, cmap_tag, 0, nullptr, 0) != GDI_ERROR &&
            GetOutlineTextMetricsW(dc, 0, nullptr) == 0)
            out.push_back(to_utf8(face));
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    DeleteDC(dc);
    return out;
}

}  // namespace sorvane
