#include "MainWindow.h"

#include "NotificationWidget.h"
#include "PageScrollArea.h"
#include "PlatformServices.h"
#include "ResourcePath.h"
#include "ScreenArea.h"
#include "SpaceMapPage.h"
#include "Theme.h"

#include <QFileInfo>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

namespace sorvane {

MainWindow::MainWindow()
{
    check_admin();  // before any page: the About page shows the privilege it was built with
    init_ui();
    // Has to follow init_ui, since status_label is null until the widgets are built.
    if (admin_check_succeeded && !is_admin && status_label)
        status_label->setText(QStringLiteral("建议以管理员身份运行以获得完整功能"));
    QTimer::singleShot(100, this, &MainWindow::play_entrance_animation);
}

void MainWindow::check_admin()
{
    const Result<bool> elevated = platform_services().is_elevated();
    admin_check_succeeded = elevated.ok();
    // The value is read only when the query succeeded; a failed query leaves both flags false.
    is_admin = elevated.ok() && *elevated;
}

namespace {

// What the system's frame round the window takes (borders, title bar), which
// is not known before the window is shown.
const QSize kFrameReserve(16, 48);

QSize fitted(const QSize& wanted, const QSize& room)
{
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

}  // namespace

void MainWindow::fit_to_screen()
{
    // The sizes the window is made for, wherever they fit: on a small or
    // scaled screen no part of the window, its buttons or its toasts may
    // lie beyond the edges. The pages scroll when the room is smaller.
    const QRect area = ScreenArea::available();
    const QSize room = area.isEmpty() ? QSize(1600, 1000) : area.size() - kFrameReserve;
    setMinimumSize(fitted(QSize(1400, 900), room));
    resize(fitted(QSize(1600, 1000), room));
    if (!area.isEmpty()) {
        const QSize outer = size() + kFrameReserve;
        move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
             area.y() + std::max(0, (area.height() - outer.height()) / 2));
    }
}

void MainWindow::init_ui()
{
    setWindowTitle(QStringLiteral("Sorvane"));
    fit_to_screen();
    const QString logo = resource_path(QStringLiteral("logo.png"));
    if (QFileInfo::exists(logo))
        setWindowIcon(QIcon(logo));

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    layout->addWidget(create_sidebar());

    content_stack = new QStackedWidget(central);
    content_stack->setObjectName(QStringLiteral("content_stack"));
    content_stack->addWidget(create_dashboard_page());
    content_stack->addWidget(create_clean_page());
    content_stack->addWidget(create_settings_page());
    content_stack->addWidget(create_space_map_page());
    content_stack->setCurrentIndex(0);
    // Where the window is smaller than a page needs (a small or scaled
    // screen), the page scrolls instead of squeezing its widgets.
    auto* pages = new PageScrollArea(content_stack, central);
    pages->setObjectName(QStringLiteral("page_scroll"));
    layout->addWidget(pages, 1);

    notification = new NotificationWidget(this);
    notification->setObjectName(QStringLiteral("notification"));

    apply_global_styles();
    update_disk_info();

    refresh_timer = new QTimer(this);
    refresh_timer->setObjectName(QStringLiteral("refresh_timer"));
    connect(refresh_timer, &QTimer::timeout, this, &MainWindow::update_disk_info);
    refresh_timer->start(30000);
}

QWidget* MainWindow::create_space_map_page()
{
    space_map_page = new SpaceMapPage(cleaner.all_drives(), this);
    connect(space_map_page, &SpaceMapPage::notify, this,
            [this](const QString& message, const QString& type) { show_notification(message, type); });
    // A file that a category cleans: that category, ticked, on the clean page.
    connect(space_map_page, &SpaceMapPage::show_category, this, [this](const QString& key) {
        switch_page(1);
        QCheckBox* box = checkbox(key.toStdString());
        if (box && box->isEnabled())
            box->setChecked(true);
        show_notification(QStringLiteral("“%1”会清理这个文件，扫描后可在结果中查看")
                              .arg(QString::fromStdString(cleaner.get_category_name(key.toStdString()))),
                          QStringLiteral("info"), 5000);
    });
    return space_map_page;
}

void MainWindow::apply_global_styles()
{
    setStyleSheet(theme::global_style_sheet());
}

void MainWindow::switch_page(int index)
{
    // The index must name both a button and a page: with three pages, -1 and 3 are ignored.
    if (index < 0 || index >= nav_buttons.size() || index >= content_stack->count())
        return;
    // A click on the checked button unchecks it before we get here; check it
    // again whatever the page, so that exactly one button stays checked.
    for (int i = 0; i < nav_buttons.size(); ++i)
        nav_buttons[i]->setChecked(i == index);
    if (content_stack->currentIndex() != index)
        content_stack->setCurrentIndex(index);
}

void MainWindow::play_entrance_animation()
{
    // Finds the sidebar by its place, so init_ui must add it to the layout first.
    QWidget* sidebar = centralWidget()->layout()->itemAt(0)->widget();
    sidebar->hide();
    content_stack->hide();
    // Counted from the hiding, the sidebar returns after 100 ms and the pages after 300 ms. Each
    // timer has its widget as context and is dropped if that widget is destroyed.
    QTimer::singleShot(100, sidebar, &QWidget::show);
    QTimer::singleShot(300, content_stack, &QWidget::show);
}

void MainWindow::show_notification(const QString& message, const QString& notif_type, int duration)
{
    // The pages may report while they are still being built, before the toast exists.
    if (notification)
        notification->show_notification(message, notif_type, duration);
}

}  // namespace sorvane
