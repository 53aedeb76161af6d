#pragma once

#include <QPushButton>
#include <QString>

namespace sorvane {

// The push button of the whole interface, in one of four looks: "primary",
// "secondary", "danger" or "ghost". The pointer entering it rounds its
// corners a little more, as the only motion it has.
class AnimatedButton : public QPushButton {
    Q_OBJECT
public:
    explicit AnimatedButton(const QString& text = QString(), QWidget* parent = nullptr,
                            const QString& button_type = QStringLiteral("primary"));

    // Sets the sheet of button_type (the "primary" one for an unknown look).
    void apply_style();

    // The complete sheet of a look with the given corner radius of its
    // normal rule.
    static QString style_sheet(const QString& button_type, int radius);

    // Kept as given, even when it names no look.
    const QString button_type;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

}  // namespace sorvane
