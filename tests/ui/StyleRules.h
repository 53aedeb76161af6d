#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Reads a style sheet as the tests need it: the properties each selector
// gets, later rules overriding earlier ones as in Qt. Only the plain
// "selector, selector { name: value; ... }" form our sheets use.
namespace style_rules {

using Properties = QMap<QString, QString>;

inline QMap<QString, Properties> parse(const QString& sheet)
{
    QMap<QString, Properties> rules;
    int pos = 0;
    while (true) {
        const int open = sheet.indexOf(QLatin1Char('{'), pos);
        if (open < 0)
            break;
        const int close = sheet.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            break;
        const QStringList selectors = sheet.mid(pos, open - pos).split(QLatin1Char(','));
        const QStringList declarations = sheet.mid(open + 1, close - open - 1).split(QLatin1Char(';'));
        for (QString selector : selectors) {
            selector = selector.simplified();
            for (const QString& declaration : declarations) {
                const int colon = declaration.indexOf(QLatin1Char(':'));
                if (colon < 0)
                    continue;
                rules[selector][declaration.left(colon).simplified()] = declaration.mid(colon + 1).simplified();
            }
        }
        pos = close + 1;
    }
    return rules;
}

// A sheet without any selector (the properties apply to the widget and everything inside).
inline Properties parse_bare(const QString& sheet)
{
    return parse(QStringLiteral("* {") + sheet + QStringLiteral("}")).value(QStringLiteral("*"));
}

// Eight-digit "#RRGGBBAA" texts that reached a sheet unconverted: Qt would
// read their first two digits as the opacity.
inline QStringList raw_eight_digit_colors(const QString& sheet)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("#[0-9a-fA-F]{8}\\b")).globalMatch(sheet);
    while (it.hasNext())
        found << it.next().captured();
    return found;
}

// True when two colours differ by at most `tolerance` in every channel.
inline bool close_to(QColor actual, QColor expected, int tolerance = 3)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}

}  // namespace style_rules
