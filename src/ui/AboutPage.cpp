// Page 2 of MainWindow: what the program is and the system it runs on.
#include "MainWindow.h"

#include "Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sorvane {

QWidget* MainWindow::create_settings_page()
{
    using namespace theme;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("settings_page"));
    page->setStyleSheet(QStringLiteral("background: %1;").arg(kWindowBackground));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(25);

    auto* title = new QLabel(QStringLiteral("关于与设置"), page);
    title->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 32px; font-weight: bold; letter-spacing: 2px; }").arg(kAccent));
    layout->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("软件信息与系统配置"), page);
    subtitle->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 14px; }").arg(kGrey444));
    layout->addWidget(subtitle);
    layout->addStretch();
    return page;
}

}  // namespace sorvane
