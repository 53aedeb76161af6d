// Page 1 of MainWindow: the target drive, the categories and the buttons on
// the left; what the controller reports lives in CleanResultsPanel.cpp.
#include "MainWindow.h"

#include "AnimatedButton.h"
#include "CleanPageStyles.h"
#include "DriveSelector.h"
#include "GlowCard.h"
#include "Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

namespace sorvane {

namespace style = clean_page_style;

namespace {

QLabel* styled_label(const QString& text, const QString& sheet, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(sheet);
    return label;
}

}  // namespace

QWidget* MainWindow::create_clean_page()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("clean_page"));
    page->setStyleSheet(style::page());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(50, 50, 50, 50);
    layout->setSpacing(30);

    auto* header = new QHBoxLayout();
    header->addWidget(styled_label(QStringLiteral("磁盘清理"), style::title(), page));
    header->addStretch();
    header->addWidget(create_drive_selector());
    layout->addLayout(header);

    auto* content = new QHBoxLayout();
    content->setSpacing(30);
    content->addWidget(create_clean_options_panel(), 1);
    content->addWidget(create_results_panel(), 1);
    layout->addLayout(content, 1);

    // Only now: changing the drive touches the check boxes, which exist only
    // from here on, and building the page must not count as a change.
    select_system_drive_item();
    connect(drive_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MainWindow::on_drive_changed);
    return page;
}

QWidget* MainWindow::create_drive_selector()
{
    auto* container = new QWidget(this);
    container->setStyleSheet(style::transparent_container());
    auto* layout = new QHBoxLayout(container);
    layout->setSpacing(10);

    layout->addWidget(styled_label(QStringLiteral("目标磁盘:"), style::drive_label(), container));

    drive_combo = new DriveSelector(container);
    drive_combo->setObjectName(QStringLiteral("drive_combo"));
    drive_combo->setMinimumWidth(120);
    drive_combo->setMinimumHeight(40);
    drive_combo->setStyleSheet(style::drive_combo());
    // Readers take the root from the item data; the text is only padded for looks.
    for (const std::string& drive : cleaner.all_drives()) {
        const QString root = QString::fromStdString(drive);
        drive_combo->addItem(QStringLiteral("  ") + root + QStringLiteral("  "), root);
    }
    layout->addWidget(drive_combo);

    current_drive_label = styled_label(QStringLiteral("● 当前扫描磁盘"), style::current_drive_label(), container);
    current_drive_label->setObjectName(QStringLiteral("current_drive_label"));
    layout->addWidget(current_drive_label);
    layout->addStretch();
    return container;
}

void MainWindow::select_system_drive_item()
{
    // The window starts on C:\ ; show that in the selector too when the
    // machine has it, instead of whichever root happens to be listed first.
    const int index = drive_combo->findData(QString::fromStdString(current_drive));
    if (index >= 0) {
        drive_combo->setCurrentIndex(index);
        cleaner.set_current_drive(current_drive);
    } else if (drive_combo->count() > 0) {
        // No C:\ on this machine: scanning a drive that is not there would
        // find nothing, so the drive shown first becomes the selected one,
        // with the boxes that only a C:\ offers disabled.
        on_drive_changed(0);
    } else {
        cleaner.set_current_drive(current_drive);
    }
}

QWidget* MainWindow::create_clean_options_panel()
{
    auto* panel = new GlowCard(nullptr, QString(theme::kSecondAccent));
    panel->setObjectName(QStringLiteral("options_panel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(20);

    layout->addWidget(styled_label(QStringLiteral("清理项目"), style::options_title(), panel));

    auto* selection = new QHBoxLayout();
    auto* select_all_button = new QPushButton(QStringLiteral("全选"), panel);
    select_all_button->setObjectName(QStringLiteral("select_all_button"));
    select_all_button->setCursor(Qt::PointingHandCursor);
    select_all_button->setStyleSheet(style::select_all_button());
    connect(select_all_button, &QPushButton::clicked, this, &MainWindow::select_all);
    auto* deselect_all_button = new QPushButton(QStringLiteral("取消全选"), panel);
    deselect_all_button->setObjectName(QStringLiteral("deselect_all_button"));
    deselect_all_button->setCursor(Qt::PointingHandCursor);
    deselect_all_button->setStyleSheet(style::deselect_all_button());
    connect(deselect_all_button, &QPushButton::clicked, this, &MainWindow::deselect_all);
    selection->addWidget(select_all_button);
    selection->addWidget(deselect_all_button);
    selection->addStretch();
    layout->addLayout(selection);

    auto* scroll = new QScrollArea(panel);
    scroll->setObjectName(QStringLiteral("options_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(style::scroll_area());
    auto* rows = new QWidget();
    rows->setStyleSheet(style::transparent_container());
    auto* rows_layout = new QVBoxLayout(rows);
    rows_layout->setSpacing(12);
    checkboxes.clear();
    for (const auto& [key, name] : cleaner.get_categories())
        rows_layout->addWidget(create_option_item(key, name));
    rows_layout->addStretch();  // keeps the rows packed at the top
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    scan_btn = new AnimatedButton(QStringLiteral("开始扫描"), panel, QStringLiteral("secondary"));
    scan_btn->setObjectName(QStringLiteral("scan_btn"));
    cancel_btn = new AnimatedButton(QStringLiteral("停止"), panel, QStringLiteral("danger"));
    cancel_btn->setObjectName(QStringLiteral("cancel_btn"));
    cancel_btn->setEnabled(false);
    clean_btn = new AnimatedButton(QStringLiteral("立即清理"), panel, QStringLiteral("primary"));
    clean_btn->setObjectName(QStringLiteral("clean_btn"));
    connect(scan_btn, &QPushButton::clicked, this, &MainWindow::scan_files);
    connect(cancel_btn, &QPushButton::clicked, this, &MainWindow::cancel_scan);
    connect(clean_btn, &QPushButton::clicked, this, &MainWindow::clean_files);
    buttons->addWidget(scan_btn);
    buttons->addWidget(cancel_btn);
    buttons->addWidget(clean_btn);
    layout->addLayout(buttons);
    return panel;
}

QWidget* MainWindow::create_option_item(const std::string& key, const std::string& name)
{
    auto* row = new QWidget();
    row->setMinimumHeight(55);
    row->setStyleSheet(style::option_row());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(15, 0, 15, 0);

    auto* box = new QCheckBox(QString::fromStdString(name), row);
    box->setObjectName(QStringLiteral("checkbox_") + QString::fromStdString(key));
    box->setStyleSheet(style::check_box());
    // Large files are only ever reported, so they are not part of the default pass.
    box->setChecked(key != "large_files");
    // The header counts what a clean of the ticked categories would remove.
    connect(box, &QCheckBox::toggled, this, [this] {
        if (!scan_results.empty())
            update_cleanable_figures();
    });
    layout->addWidget(box);
    layout->addStretch();

    checkboxes.emplace_back(key, box);
    return row;
}

QCheckBox* MainWindow::checkbox(const std::string& key) const
{
    for (const auto& [k, box] : checkboxes) {
        if (k == key)
            return box;
    }
    return nullptr;
}

void MainWindow::toggle_terminal_log()
{
    // Hiding keeps every line: they are all there when it is shown again.
    const bool show = terminal_log->isHidden();
    terminal_log->setVisible(show);
    terminal_toggle->setText(show ? QStringLiteral("▼") : QStringLiteral("▶"));
}

}  // namespace sorvane
