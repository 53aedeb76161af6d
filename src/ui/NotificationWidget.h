#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The toast in the lower right corner of its parent. Its sheet selects it by
// class name, so like GlowCard it lives outside the sorvane namespace.
class NotificationWidget : public QWidget {
    Q_OBJECT
public:
    explicit NotificationWidget(QWidget* parent);

    // Shows the message for `duration` ms. Each call adds a hiding timer and
    // cancels none: whichever pending timer fires first hides the toast.
    void show_notification(const QString& message, const QString& notif_type = QStringLiteral("info"),
                           int duration = 3000);

    // The box: dark, rounded, with a border of the given colour.
    static QString box_style_sheet(const QString& border_color);

    QLabel* icon_label;
    QLabel* message_label;

protected:
    // A QWidget subclass gets no style-sheet background of its own; the box
    // has to be drawn here or the toast would be bare text over the page.
    void paintEvent(QPaintEvent* event) override;
};
