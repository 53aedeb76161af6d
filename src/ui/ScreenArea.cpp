#include "ScreenArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace sorvane {

namespace {

std::optional<QRect>& override_area()
{
    static std::optional<QRect> area;
    return area;
}

}  // namespace

QRect ScreenArea::available()
{
    if (override_area())
        return *override_area();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void ScreenArea::set_override(std::optional<QRect> area)
{
    override_area() = area;
}

}  // namespace sorvane
