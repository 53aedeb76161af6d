#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Which of Qt's font engines the window draws with on Windows. Qt's native
// engine (GDI: ClearType, the system's own look) is the rule. It reads
// past the end of its data, and crashes, when its font fallback reaches a
// font that maps characters but has no outlines (a colour emoji font made of
// bitmaps only, which a user may install): with such a font on the system,
// Qt's FreeType engine, which reads those fonts itself, draws instead.
class FontEngineChoice {
public:
    // The platform to start Qt with (the value of QT_QPA_PLATFORM), or
    // nullopt for Qt's own choice: also when the user already chose a
    // platform, through QT_QPA_PLATFORM (`chosen`, may be null) or
    // "-platform" on the command line.
    static std::optional<std::string> platform_for(const std::vector<std::string>& fonts_without_outlines,
                                                   const char* chosen, int argc, char** argv);
};

}  // namespace sorvane
