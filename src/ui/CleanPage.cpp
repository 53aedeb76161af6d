// Page 1 of MainWindow: choosing categories, scanning and cleaning.
#include "MainWindow.h"

#include "Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sorvane {

QWidget* MainWindow::create_clean_page()
{
    using namespace theme;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("clean_page"));
    page->setStyleSheet(QStringLiteral("background: %1;").arg(kPageBackground));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(50, 50, 50, 50);
    layout->setSpacing(30);

    auto* title = new QLabel(QStringLiteral("磁盘清理"), page);
    title->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 42px; font-weight: bold; letter-spacing: 2px; }").arg(kWhite));
    layout->addWidget(title);

    // The window writes the elevation hint here as soon as the pages exist.
    status_label = new QLabel(QStringLiteral("就绪 - 请选择清理项目并点击扫描"), page);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setAlignment(Qt::AlignCenter);
    status_label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 12px; padding: 8px; background-color: %2;"
                                               " border-radius: 6px; border: 1px solid %3; }")
                                    .arg(QString(kGrey666), QString(kPanel), QString(kLine)));
    layout->addWidget(status_label);
    layout->addStretch();
    return page;
}

}  // namespace sorvane
