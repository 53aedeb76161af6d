/*
 * Picks a platform string for Qt only when some font lacks outlines and neither the environment
 * nor the command line names a platform.
 */
#include "FontEngineChoice.h"

#include <cstring>

namespace sorvane {

std::optional<std::string> FontEngineChoice::platform_for(const std::vector<std::string>& fonts_without_outlines,
                                                          const char* chosen, int argc, char** argv)
{
    // An empty `chosen` counts as no choice, like null.
    if (fonts_without_outlines.empty() || (chosen && *chosen))
        return std::nullopt;
    // Qt reads "-platform" and "--platform" alike.
    for (int i = 1; i < argc && argv[i]; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return std::nullopt;
    return std::string("windows:fontengine=freetype");
}

}  // namespace sorvane
