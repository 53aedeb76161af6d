/*
 * Styles a frame once, in its constructor; glow_color is const, so the sheet never has to be
 * rebuilt.
 */
#include "GlowCard.h"

#include "Theme.h"

GlowCard::GlowCard(QWidget* parent, const QString& glow_color) : QFrame(parent), glow_color(glow_color)
{
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(style_sheet(glow_color));
}

// The resting border appends two digits, so "#00ff88" becomes "#00ff8840"; the hover border uses
// the colour as given.
QString GlowCard::style_sheet(const QString& glow_color)
{
    using namespace sorvane::theme;
    // At rest the border is the glow colour at opacity 0x40.
    return QStringLiteral(
               "GlowCard { background-color: %1; border: 2px solid %2; border-radius: 16px; }\n"
               "GlowCard:hover { background-color: %3; border: 2px solid %4; border-radius: 16px; }\n")
        .arg(QString(kCardSurface), qss_color(glow_color + QStringLiteral("40")), QString(kCardHover), glow_color);
}
