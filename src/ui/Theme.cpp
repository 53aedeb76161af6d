/*
 * Converts palette colours into the notation Qt style sheets read and builds larger pieces of
 * style text from them. The gradient and the window's sheet both use the same colour conversion,
 * so callers of the gradient pass palette values as they are.
 */
#include "Theme.h"

namespace sorvane::theme {

namespace {

bool is_hex_digit(QChar c)
{
    // Plain ASCII ranges, since QChar::isDigit would also accept digits of other scripts.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

}  // namespace

QString qss_color(const QString& color)
{
    if (color.size() != 9 || color.at(0) != QLatin1Char('#'))
        return color;
    for (int i = 1; i < color.size(); ++i)
        if (!is_hex_digit(color.at(i)))
            return color;
    // Pair 0 starts at position 1 and pair 3 at position 7: "#00ff8840" gives rgba(0, 255, 136,
    // 64).
    const auto channel = [&](int index) { return color.mid(1 + 2 * index, 2).toInt(nullptr, 16); };
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(channel(0)).arg(channel(1)).arg(channel(2)).arg(channel(3));
}

QString horizontal_gradient(const QString& start, const QString& end)
{
    return QStringLiteral("qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 %1, stop: 1 %2)")
        .arg(qss_color(start), qss_color(end));
}

QString global_style_sheet()
{
    // Markers follow the argument order below; %3 and %5 are each used twice.
    return QStringLiteral(
               "QMainWindow { background-color: %1; }\n"
               "QWidget { font-family: %2; }\n"
               "QScrollBar:vertical { background: %3; width: 6px; border-radius: 3px; }\n"
               "QScrollBar::handle:vertical { background: %4; border-radius: 3px; min-height: 30px; }\n"
               "QScrollBar::handle:vertical:hover { background: %5; }\n"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }\n"
               "QToolTip { background-color: %3; color: %6; border: 1px solid %5; border-radius: 6px;"
               " padding: 8px; font-size: 12px; }\n")
        .arg(QString(kWindowBackground), QString(kUiFontFamily), QString(kPanel), qss_color(kAccent40),
             qss_color(kAccent60), QString(kAccent));
}

}  // namespace sorvane::theme
