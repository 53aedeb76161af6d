/*
 * Shows a short message in a bordered box over its parent and hides it after a delay. One widget
 * serves all messages: each call replaces the text, icon and colours, then sizes, places and
 * raises the box, and starts a timer of its own. The box itself is described by a style sheet and
 * drawn in paintEvent.
 */
#include "NotificationWidget.h"

#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

namespace {

struct ToastLook {
    const char* color;
    // Read as UTF-8 when shown, so the literals have to be encoded that way.
    const char* icon;
};

ToastLook look_of(const QString& notif_type)
{
    using namespace sorvane::theme;
    if (notif_type == QLatin1String("success"))
        return {kAccent, "\u2713"};
    if (notif_type == QLatin1String("warning"))
        return {kWarning, "\u26a0"};
    if (notif_type == QLatin1String("error"))
        return {kDanger, "\u2717"};
    return {kAccent, "\u2139"};  // "info" and any type nobody defined
}

// The border is the type's colour at opacity 0x60.
QString border_of(const char* color)
{
    return QString::fromUtf8(color) + QStringLiteral("60");
}

}  // namespace

NotificationWidget::NotificationWidget(QWidget* parent) : QWidget(parent)
{
    // No window type among the flags: the toast stays a child drawn over the pages.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(12);

    icon_label = new QLabel(this);
    icon_label->setObjectName(QStringLiteral("icon_label"));
    icon_label->setFixedSize(24, 24);
    message_label = new QLabel(this);
    message_label->setObjectName(QStringLiteral("message_label"));
    message_label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 14px; font-weight: 500; }").arg(sorvane::theme::kWhite));

    layout->addWidget(icon_label);
    layout->addWidget(message_label);
    layout->addStretch();

    setStyleSheet(box_style_sheet(border_of(sorvane::theme::kAccent)));
    // An explicitly hidden child stays hidden when its parent is shown, so no empty toast appears
    // with the window.
    hide();
}

QString NotificationWidget::box_style_sheet(const QString& border_color)
{
    // The class selector keeps the border and background on the box; a sheet without one would
    // also apply to the labels inside.
    return QStringLiteral("NotificationWidget { background-color: %1; border-radius: 12px; border: 2px solid %2; }")
        .arg(QString(sorvane::theme::kPanel), sorvane::theme::qss_color(border_color));
}

void NotificationWidget::show_notification(const QString& message, const QString& notif_type, int duration)
{
    message_label->setText(message);
    const ToastLook look = look_of(notif_type);
    icon_label->setText(QString::fromUtf8(look.icon));
    icon_label->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(look.color));
    setStyleSheet(box_style_sheet(border_of(look.color)));

    // Comes after the new text and sheets, which change the size hint, and before the move, which
    // uses the new size. In a parent of 1600 x 1000, a toast of 300 x 54 lands at (1270, 916). The
    // place is worked out again only by the next call.
    resize(sizeHint());
    if (QWidget* owner = parentWidget())
        move(owner->width() - width() - 30, owner->height() - height() - 30);
    show();
    raise();

    // Each timer is a child of the toast: it dies with it and never fires on a
    // destroyed widget.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &QWidget::hide);
    // The timer removes itself once it has fired; otherwise each message would leave one behind
    // for as long as the toast lives.
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(duration);
}

void NotificationWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Passing the widget lets the style find the sheet's rule for it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
