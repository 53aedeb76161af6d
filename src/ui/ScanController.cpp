// Starting, stopping and reporting a scan.
#include "MainWindow.h"

#include "DuplicateReport.h"
#include "DuplicatesDialog.h"

#include "AnimatedButton.h"
#include "CleanPageStyles.h"
#include "CleanSummaryText.h"
#include "CleanThread.h"
#include "ReviewRowDelegate.h"
#include "ScanFigures.h"
#include "ScanReport.h"
#include "ScanThread.h"
#include "SizeFormat.h"
#include "Theme.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>

namespace sorvane {

namespace style = clean_page_style;

namespace {

// Takes megabytes, as the scan results hold them, whereas ReviewItemModel::size_text() starts from
// bytes.
QString size_text(double size_mb)
{
    return QString::fromStdString(format_size(size_mb));
}

}  // namespace

std::vector<std::string> MainWindow::ticked_enabled_keys() const
{
    std::vector<std::string> keys;
    for (const auto& [key, box] : checkboxes) {
        if (box->isChecked() && box->isEnabled())
            keys.push_back(key);
    }
    return keys;
}

void MainWindow::scan_files()
{
    // Reached by the quick clean's timer too, which knows nothing of the buttons.
    if (worker_busy()) {
        refuse_while_busy();
        return;
    }
    const std::vector<std::string> selected = ticked_enabled_keys();
    if (selected.empty()) {
        QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("请至少选择一个清理项目"));
        return;
    }

    activity = Activity::scanning;
    ++scan_generation;
    set_working_buttons(true);
    status_label->setText(QStringLiteral("正在扫描..."));
    status_label->setStyleSheet(style::status_scanning());
    progress_bar->setValue(0);  // the percentage keeps its text until the first report
    result_list->clear();
    large_files_text->hide();
    // The groups and the copies chosen among them belong to the scan that
    // found them; this one finds its own.
    clear_duplicates();
    log_text->show();
    log_text->clear();

    const QString drive = QString::fromStdString(current_drive);
    append_live_log(QStringLiteral("开始扫描 %1 盘...").arg(drive));
    append_live_log(QStringLiteral("选中的清理项目: ") + display_names(selected));
    show_notification(QStringLiteral("开始扫描 %1 盘...").arg(drive), QStringLiteral("info"));

    // The previous worker has ended its run (we are idle); its destructor
    // still waits for the thread, should Qt not have quite wound it down.
    if (scan_thread)
        scan_thread->deleteLater();
    scan_thread = new ScanThread(selected, current_drive, this);
    connect(scan_thread, &ScanThread::scan_progress, this, &MainWindow::on_scan_progress);
    connect(scan_thread, &ScanThread::scan_result, this, &MainWindow::on_scan_result);
    connect(scan_thread, &ScanThread::scan_message, this, &MainWindow::on_scan_message);
    connect(scan_thread, &ScanThread::scan_file_found, this, &MainWindow::on_scan_file_found);
    connect(scan_thread, &ScanThread::scan_log, this, &MainWindow::on_scan_log);
    connect(scan_thread, &QThread::finished, this, &MainWindow::on_scan_finished);
    scan_thread->start();
}

void MainWindow::cancel_scan()
{
    if (activity == Activity::scanning && scan_thread && scan_thread->isRunning()) {
        scan_thread->cancel();
        status_label->setText(QStringLiteral("正在停止..."));
    } else if (activity == Activity::cleaning && clean_thread && clean_thread->isRunning() && !clean_thread->stopped()) {
        // Between two files: what went stays gone, the rest is left.
        clean_thread->stop();
        status_label->setText(QStringLiteral("正在停止..."));
        append_live_log(QStringLiteral("正在停止清理，已删除的文件不会恢复..."));
    }
}

void MainWindow::on_scan_progress(int progress, const QString& message)
{
    progress_bar->setValue(progress);
    progress_percent->setText(QStringLiteral("%1%").arg(progress));
    status_label->setText(message);
    append_live_log(message);
}

// A later message replaces an earlier one. on_scan_finished() shows the last of them if no result
// came.
void MainWindow::on_scan_message(const QString& message)
{
    scan_end_message = message;  // reported when the worker has ended
    append_live_log(message);
}

void MainWindow::on_scan_file_found(int count, double size)
{
    const QString mb = QString::number(size, 'f', 0);
    status_label->setText(QStringLiteral("已发现 %1 个大型文件 (%2 MB)").arg(count).arg(mb));
    append_live_log(QStringLiteral("发现 %1 个大型文件，共 %2 MB").arg(count).arg(mb));
}

// The terminal log takes the line even when the live log is hidden and drops it.
void MainWindow::on_scan_log(const QString& message)
{
    append_live_log(message);
    append_terminal_log(message);
}

void MainWindow::on_scan_result(const ScanResults& result)
{
    scan_result_arrived = true;
    scan_results = result;
    result_list->clear();
    clear_duplicates();
    clear_review_choices();  // a new scan's lists start all ticked
    bool has_large_files = false;

    for (const auto& [key, category] : scan_results) {
        if (!(category.size_mb > 0))
            continue;
        QString row =
            QStringLiteral("%1: %2 (%3 个文件)").arg(category.name, size_text(category.size_mb)).arg(category.count);
        // Shown so the user can weigh them, never cleaned: the row says so.
        if (is_report_only(key))
            row += QStringLiteral(" (仅报告)");
        // A row of another drive than the one chosen says where it lies.
        row += clean_text::drives_note(category.drives, current_drive);
        auto* item = new QListWidgetItem(row);
        item->setData(ReviewRowDelegate::kBaseTextRole, row);
        if (category.items || (key == "duplicate_files" && !category.duplicate_groups.empty()))
            item->setData(ReviewRowDelegate::kKeyRole, QString::fromStdString(key));
        item->setForeground(QColor(QString::fromUtf8(scan_report::size_class_color(category.size_mb))));
        if (key == "duplicate_files" && !category.duplicate_groups.empty())
            show_duplicates(category.duplicate_groups);
        if (key == "large_files" && !category.files.empty()) {
            has_large_files = true;
            show_large_files(category.files);
        }
        result_list->addItem(item);
    }

    // Each file once, however many rows count it.
    const ScanFigures::Figure found = ScanFigures::found(scan_results);
    if (found.mib() > 0) {
        auto* total = new QListWidgetItem(
            QStringLiteral("总计: %1 (%2 个文件)").arg(size_text(found.mib())).arg(found.count));
        total->setForeground(QColor(QString::fromUtf8(theme::kSecondAccent)));
        QFont font = total->font();
        font.setBold(true);
        font.setPointSize(12);
        total->setFont(font);
        result_list->addItem(total);
    }

    update_cleanable_figures();
    // What a clean of the ticked categories can remove: never the large
    // files, which are only listed.
    const double cleanable = ScanFigures::cleanable(scan_results, keys_to_clean(), review_choices, duplicate_selection).mib();
    if (has_large_files) {
        status_label->setText(QStringLiteral("发现 %1 可清理，包含大型文件请谨慎处理").arg(size_text(cleanable)) +
                              QStringLiteral("（大型文件仅列出供查看，不会被清理）"));
        status_label->setStyleSheet(style::status_with_large_files());
    } else {
        status_label->setText(QStringLiteral("扫描完成，发现 %1 可清理空间").arg(size_text(cleanable)));
        status_label->setStyleSheet(style::status_without_large_files());
    }
}

void MainWindow::update_cleanable_figures()
{
    const ScanFigures::Figure figure =
        ScanFigures::cleanable(scan_results, keys_to_clean(), review_choices, duplicate_selection);
    total_size_label->setText(QStringLiteral("可清理: ") + size_text(figure.mib()));
    file_count_label->setText(QStringLiteral("文件数: %1").arg(figure.count));
}

void MainWindow::clear_duplicates()
{
    duplicates_text->clear();
    duplicates_text->hide();
    duplicates_button->hide();
    duplicate_selection = DuplicateSelection();
}

void MainWindow::show_large_files(const std::vector<LargeFileEntry>& files)
{
    large_files_text->show();
    large_files_text->clear();
    for (const QString& piece : scan_report::large_file_pieces(files))
        scan_report::append_plain(large_files_text, piece);
}

// Works on the groups of the current result and starts a new selection from them, which
// choose_duplicates() later hands to its dialog.
void MainWindow::show_duplicates(const std::vector<DuplicateGroup>& groups)
{
    duplicates_text->show();
    duplicates_button->show();
    duplicate_selection = DuplicateSelection(groups);  // nothing chosen at first
    duplicates_text->clear();
    for (const QString& piece : scan_report::duplicate_group_pieces(groups))
        scan_report::append_plain(duplicates_text, piece);
}

void MainWindow::choose_duplicates()
{
    // The groups are being replaced (a scan) or acted on (a clean, whose
    // choice is made already).
    if (worker_busy()) {
        refuse_while_busy();
        return;
    }
    const quint64 opened_on = scan_generation;
    DuplicatesDialog dialog(duplicate_selection, this);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A scan started while the dialog was open (the quick clean's timer
    // runs in its event loop) has its own groups: an old choice must not
    // land on them.
    if (!accepted || opened_on != scan_generation || worker_busy())
        return;
    duplicate_selection = dialog.selection();
    update_cleanable_figures();
}

void MainWindow::on_scan_finished()
{
    activity = Activity::idle;
    set_working_buttons(false);
    progress_bar->setValue(100);
    progress_percent->setText(QStringLiteral("100%"));
    if (scan_result_arrived)
        append_live_log(QStringLiteral("扫描完成!"));
    QTimer::singleShot(3000, this, &MainWindow::hide_log_after_delay);

    if (scan_result_arrived) {
        const double cleanable =
            ScanFigures::cleanable(scan_results, keys_to_clean(), review_choices, duplicate_selection).mib();
        show_notification(QStringLiteral("扫描完成! 发现可清理 ") + size_text(cleanable), QStringLiteral("success"),
                          5000);
    } else {
        // Cancelled or failed: say so, instead of passing the previous
        // scan's totals off as this one's. The live log has the message already.
        const bool canceled = scan_end_message == QStringLiteral("扫描已取消");
        status_label->setText(scan_end_message);
        show_notification(scan_end_message, canceled ? QStringLiteral("warning") : QStringLiteral("error"), 5000);
    }
    // Told once: the next scan starts with neither.
    scan_result_arrived = false;
    scan_end_message.clear();

    if (close_when_scan_stops)
        close();
}

void MainWindow::hide_log_after_delay()
{
    log_text->hide();
}

}  // namespace sorvane
