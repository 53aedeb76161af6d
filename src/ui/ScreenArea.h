#pragma once

#include <QRect>

#include <optional>

namespace sorvane {

// The room the window may take on the screen it opens on: the screen's
// available area, the task bar and docks left out, in the same logical
// pixels as every widget size (a scale factor is already divided out).
class ScreenArea {
public:
    static QRect available();
    // While set, available() reports this area instead: for tests, and for
    // pictures taken offscreen, whose one screen is 800 x 600.
    static void set_override(std::optional<QRect> area);
};

}  // namespace sorvane
