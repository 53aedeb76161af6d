#pragma once

#include <QFrame>
#include <QString>

// A rounded card whose border takes its colour from glow_color, brighter
// under the pointer. Its sheet selects it by class name, so this class stays
// outside the sorvane namespace: Qt would otherwise know it as
// "sorvane::GlowCard" and a "GlowCard" selector would match nothing.
class GlowCard : public QFrame {
    Q_OBJECT
public:
    explicit GlowCard(QWidget* parent = nullptr, const QString& glow_color = QStringLiteral("#00ff88"));

    // The sheet of a card with this six-digit colour.
    static QString style_sheet(const QString& glow_color);

    const QString glow_color;
};
