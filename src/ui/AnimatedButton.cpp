/*
 * Draws a push button whose whole look is one style sheet, built from its type and a corner
 * radius. The constructor applies the resting sheet; the enter and leave handlers then swap in one
 * with the larger or smaller radius. Colour changes need no handler, since the sheet's own :hover,
 * :pressed and :disabled rules make them. The stored button_type links these steps: each rebuild
 * reads it afresh.
 */
#include "AnimatedButton.h"

#include "Theme.h"

namespace sorvane {

namespace {

// Corner radii in pixels: a button goes from 12 to 14 under the pointer, in one step with nothing
// between.
constexpr int kRestRadius = 12;
constexpr int kHoverRadius = 14;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The outlined looks differ only in colours and, for "ghost", in weight.
// Disabled, they turn as grey as the primary one does: a bright red "停止"
// that does nothing would look like one that works.
QString outlined_sheet(const QString& color, const QString& hover_color, const QString& hover_fill,
                       int border_width, const QString& font, const QString& padding, int radius)
{
    // One call fills all nine places in a single pass, so the arguments must keep the order of the
    // numbers. %1 serves both text and border: "danger" at rest gives a 2px border in kDanger.
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: %2px solid %1;"
               " border-radius: %3px; %4 padding: %5; }\n"
               "QPushButton:hover { background: %6; color: %7; border-color: %7; }\n"
               "QPushButton:disabled { background: transparent; color: %8; border-color: %9; }\n")
        .arg(color, QString::number(border_width), QString::number(radius), font, padding, hover_fill,
             hover_color, s(theme::kGrey444), s(theme::kGrey333));
}

}  // namespace

AnimatedButton::AnimatedButton(const QString& text, QWidget* parent, const QString& button_type)
    : QPushButton(text, parent), button_type(button_type)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(50);
    apply_style();
}

// Anything that changes button_type must call this, or the old look stays until the pointer next
// enters or leaves.
void AnimatedButton::apply_style()
{
    setStyleSheet(style_sheet(button_type, kRestRadius));
}

// Type names match exactly, case included: "Danger" would get the primary look. The radius stands
// only in the base rule, and the state rules inherit it.
QString AnimatedButton::style_sheet(const QString& button_type, int radius)
{
    using namespace theme;
    const QString bold16 = QStringLiteral("font-size: 16px; font-weight: bold;");
    const QString wide_padding = QStringLiteral("15px 35px");
    if (button_type == QLatin1String("secondary"))
        return outlined_sheet(s(kAccent), s(kAccentHover), s(kSecondaryHoverFill), 2, bold16, wide_padding, radius);
    if (button_type == QLatin1String("danger"))
        return outlined_sheet(s(kDanger), s(kDangerHover), s(kDangerHoverFill), 2, bold16, wide_padding, radius);
    if (button_type == QLatin1String("ghost"))
        return outlined_sheet(s(kAccent), s(kAccentHover), s(kGhostHoverFill), 1,
                              QStringLiteral("font-size: 14px; font-weight: normal;"), QStringLiteral("10px 25px"),
                              radius);
    // "primary", and whatever look nobody defined.
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: %3px;"
               " font-size: 16px; font-weight: bold; padding: 15px 35px; }\n"
               "QPushButton:hover { background: %4; border: 2px solid %5; }\n"
               "QPushButton:pressed { background: %6; }\n"
               "QPushButton:disabled { background: %7; color: %8; border: 1px solid %9; }\n")
        .arg(horizontal_gradient(s(kAccent), s(kAccentEnd)), s(kBlack), QString::number(radius),
             horizontal_gradient(s(kAccentHover), s(kAccentHoverEnd)), s(kAccent),
             horizontal_gradient(s(kAccentHoverEnd), s(kAccentPressedEnd)), s(kLine), s(kGrey444), s(kGrey333));
}

// Replaces the entire sheet, so one set from outside is lost here.
void AnimatedButton::enterEvent(QEvent* event)
{
    setStyleSheet(style_sheet(button_type, kHoverRadius));
    QPushButton::enterEvent(event);
}

void AnimatedButton::leaveEvent(QEvent* event)
{
    setStyleSheet(style_sheet(button_type, kRestRadius));
    QPushButton::leaveEvent(event);
}

}  // namespace sorvane
