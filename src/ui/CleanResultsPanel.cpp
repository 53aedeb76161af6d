// The right half of the clean page: totals, status line, result list,
// large-file box, live log, progress row and the terminal log.
#include "MainWindow.h"

#include "CleanPageStyles.h"
#include "GlowCard.h"
#include "ReviewRowDelegate.h"
#include "Theme.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace sorvane {

namespace style = clean_page_style;

namespace {

// Builds one of the panel's four text boxes. The height is a cap, not a fixed size, so a box can't
// grow into the room of the result list. The parent owns the box.
QTextEdit* read_only_text(const QString& object_name, const QString& sheet, int max_height, QWidget* parent)
{
    auto* text = new QTextEdit(parent);
    text->setObjectName(object_name);
    text->setReadOnly(true);
    text->setMaximumHeight(max_height);
    text->setStyleSheet(sheet);
    return text;
}

// The result rows the list shows at the least.
constexpr int kShownResultRows = 3;

// One result row as the list's style sheet draws it: the 13 px text, 10 px
// padding, 3 px margin and 1 px border each side.
int result_row_height()
{
    QFont font;
    font.setPixelSize(13);
    return QFontMetrics(font).height() + 2 * (10 + 3 + 1);
}

}  // namespace

QWidget* MainWindow::create_results_panel()
{
    auto* panel = new GlowCard(nullptr, QString(theme::kAccent));
    panel->setObjectName(QStringLiteral("results_panel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(20);

    layout->addWidget(create_results_header());

    result_list = new QListWidget(panel);
    result_list->setObjectName(QStringLiteral("result_list"));
    result_list->setStyleSheet(style::result_list());
    // Room for a few rows whatever the window's size, so that the list never
    // shrinks to one row while the live log is up and grows after: the page
    // scrolls instead.
    result_list->setMinimumHeight(kShownResultRows * result_row_height() + 2 * (8 + 1));
    // Each category's row opens the list of its items: "查看" at its end, or
    // activating the row (a double-click, or Enter on the current row).
    auto* rows = new ReviewRowDelegate(result_list);
    result_list->setItemDelegate(rows);
    connect(rows, &ReviewRowDelegate::review_requested, this,
            [this](const QString& key) { review_category(key.toStdString()); });
    connect(result_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* row) {
        const QVariant key = row->data(ReviewRowDelegate::kKeyRole);
        if (key.isValid())
            review_category(key.toString().toStdString());
    });
    layout->addWidget(result_list, 2);  // the only stretching item: it takes the free height

    large_files_text = read_only_text(QStringLiteral("large_files_text"), style::large_files_text(), 80, panel);
    large_files_text->hide();
    layout->addWidget(large_files_text);

    duplicates_text = read_only_text(QStringLiteral("duplicates_text"), style::large_files_text(), 80, panel);
    duplicates_text->hide();
    layout->addWidget(duplicates_text);
    duplicates_button = new QPushButton(QStringLiteral("选择要删除的副本..."), panel);
    duplicates_button->setObjectName(QStringLiteral("duplicates_button"));
    duplicates_button->setCursor(Qt::PointingHandCursor);
    duplicates_button->setStyleSheet(style::terminal_toggle());
    duplicates_button->hide();
    connect(duplicates_button, &QPushButton::clicked, this, &MainWindow::choose_duplicates);
    layout->addWidget(duplicates_button);

    log_text = read_only_text(QStringLiteral("log_text"), style::log_text(), 80, panel);
    log_text->hide();
    layout->addWidget(log_text);

    layout->addWidget(create_progress_row());

    auto* terminal_header = new QHBoxLayout();
    auto* terminal_label = new QLabel(QStringLiteral("📟 终端日志"), panel);
    terminal_label->setStyleSheet(style::terminal_label());
    terminal_header->addWidget(terminal_label);
    terminal_header->addStretch();
    terminal_toggle = new QPushButton(QStringLiteral("▼"), panel);
    terminal_toggle->setObjectName(QStringLiteral("terminal_toggle"));
    terminal_toggle->setFixedSize(30, 24);
    terminal_toggle->setCursor(Qt::PointingHandCursor);
    terminal_toggle->setStyleSheet(style::terminal_toggle());
    connect(terminal_toggle, &QPushButton::clicked, this, &MainWindow::toggle_terminal_log);
    terminal_header->addWidget(terminal_toggle);
    layout->addLayout(terminal_header);

    terminal_log = read_only_text(QStringLiteral("terminal_log"), style::terminal_log(), 120, panel);
    layout->addWidget(terminal_log);
    append_terminal_log(QStringLiteral("[系统] Sorvane ") + QStringLiteral(SORVANE_VERSION) +
                        QStringLiteral(" 已启动"));
    append_terminal_log(QStringLiteral("[系统] 等待用户操作..."));
    return panel;
}

QWidget* MainWindow::create_results_header()
{
    auto* header = new QWidget();
    header->setStyleSheet(style::transparent_container());
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    auto* title_row = new QHBoxLayout();
    auto* title = new QLabel(QStringLiteral("扫描结果"), header);
    title->setStyleSheet(style::results_title());
    title_row->addWidget(title);
    title_row->addStretch();
    total_size_label = new QLabel(QStringLiteral("可清理: 0 MB"), header);
    total_size_label->setObjectName(QStringLiteral("total_size_label"));
    total_size_label->setStyleSheet(style::total_size_label());
    title_row->addWidget(total_size_label);
    file_count_label = new QLabel(QStringLiteral("文件数: 0"), header);
    file_count_label->setObjectName(QStringLiteral("file_count_label"));
    file_count_label->setStyleSheet(style::file_count_label());
    title_row->addWidget(file_count_label);
    layout->addLayout(title_row);

    // The window writes the elevation hint here as soon as the pages exist.
    status_label = new QLabel(QStringLiteral("就绪 - 请选择清理项目并点击扫描"), header);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setAlignment(Qt::AlignCenter);
    // A long status breaks into lines instead of widening the window past a small screen.
    status_label->setWordWrap(true);
    status_label->setStyleSheet(style::status_ready());
    layout->addWidget(status_label);
    return header;
}

// Pairs the bar with a label for the same percentage. The two are separate members, so whoever
// moves the bar must set the label's text as well.
QWidget* MainWindow::create_progress_row()
{
    auto* row = new QWidget();
    row->setStyleSheet(style::transparent_container());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    progress_bar = new QProgressBar(row);
    progress_bar->setObjectName(QStringLiteral("progress_bar"));
    // Values are whole percentages, the same scale as the label's text.
    progress_bar->setRange(0, 100);
    progress_bar->setMinimumHeight(12);
    progress_bar->setMaximumHeight(14);
    progress_bar->setTextVisible(false);
    progress_bar->setStyleSheet(style::progress_bar());
    // The bar takes the free width. The label's fixed 50 pixels keep the bar's length steady as
    // the text grows from "0%" to "100%".
    layout->addWidget(progress_bar, 1);

    progress_percent = new QLabel(QStringLiteral("0%"), row);
    progress_percent->setObjectName(QStringLiteral("progress_percent"));
    progress_percent->setAlignment(Qt::AlignCenter);
    progress_percent->setFixedWidth(50);
    progress_percent->setStyleSheet(style::progress_percent());
    layout->addWidget(progress_percent);
    return row;
}

}  // namespace sorvane
