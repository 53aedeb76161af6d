// What the scan and the clean have in common: the drive, the ticks, the two
// logs, the dashboard's shortcuts and the workers' lifetime with the window.
#include "MainWindow.h"

#include "AnimatedButton.h"
#include "CleanPageStyles.h"
#include "CleanThread.h"
#include "ScanReport.h"
#include "ScanThread.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTime>
#include <QTimer>

namespace sorvane {

namespace {

// The folders behind these categories exist on the system drive only.
bool is_system_only(const std::string& key)
{
    for (const Category& category : category_table()) {
        if (key == category.key)
            return category.system_only;
    }
    return false;
}

}  // namespace

MainWindow::~MainWindow()
{
    stop_workers_for_exit();
}

void MainWindow::stop_workers_for_exit()
{
    // The only place the GUI thread waits for a worker: the window is going
    // away, and a worker must not outlive what its signals are queued to.
    if (scan_thread) {
        disconnect(scan_thread, nullptr, this, nullptr);
        scan_thread->cancel();
        scan_thread->wait();
    }
    if (clean_thread) {
        // A clean is never stopped half-way; it is let finish.
        disconnect(clean_thread, nullptr, this, nullptr);
        clean_thread->wait();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (activity == Activity::cleaning) {
        event->ignore();
        show_notification(QStringLiteral("正在清理，请等待清理完成后再关闭窗口"), QStringLiteral("warning"));
        return;
    }
    if (activity == Activity::scanning) {
        event->ignore();
        close_when_scan_stops = true;
        cancel_scan();
        show_notification(QStringLiteral("正在停止扫描，扫描停止后窗口将关闭"), QStringLiteral("info"));
        return;
    }
    if (quick_clean_timer)
        quick_clean_timer->stop();  // no scan may start behind a closed window
    QMainWindow::closeEvent(event);
}

QString MainWindow::get_timestamp() const
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

void MainWindow::append_live_log(const QString& message)
{
    // While another page is shown the live log counts as hidden: the line is dropped.
    if (!log_text->isVisible())
        return;
    scan_report::append_plain(log_text, QStringLiteral("[") + get_timestamp() + QStringLiteral("] ") + message);
    scan_report::scroll_to_bottom(log_text);
}

void MainWindow::append_terminal_log(const QString& message)
{
    scan_report::append_plain(terminal_log, message);
    scan_report::scroll_to_bottom(terminal_log);
}

void MainWindow::set_working_buttons(bool working)
{
    scan_btn->setEnabled(!working);
    clean_btn->setEnabled(!working);
    cancel_btn->setEnabled(working);
    // A running task keeps its drive: its results must land on the drive shown.
    drive_combo->setEnabled(!working);
    // The choice of copies is made before a clean, on a scan that has ended.
    duplicates_button->setEnabled(!working);
}

void MainWindow::refuse_while_busy()
{
    show_notification(QStringLiteral("已有任务正在进行，请等待其完成"), QStringLiteral("warning"));
}

QString MainWindow::display_names(const std::vector<std::string>& keys) const
{
    QStringList names;
    for (const std::string& key : keys)
        names << QString::fromStdString(cleaner.get_category_name(key));
    return names.join(QStringLiteral(", "));
}

void MainWindow::on_drive_changed(int index)
{
    if (index < 0)
        return;
    set_target_drive(drive_combo->itemData(index).toString().toStdString());
    // The fixed root on purpose: these boxes follow the C:\ that their
    // folders are looked up on, not the engine's SystemDrive.
    const bool system = current_drive == "C:\\";
    for (const auto& [key, box] : checkboxes) {
        if (is_system_only(key))
            box->setEnabled(system);  // the tick stays as it is
    }
}

void MainWindow::set_target_drive(const std::string& drive)
{
    // Results belong to the drive they were scanned on: kept for another
    // drive, a clean of that drive would work from them.
    if (drive != current_drive)
        clear_scan_results();
    current_drive = drive;
    cleaner.set_current_drive(current_drive);
}

void MainWindow::clear_scan_results()
{
    if (!scan_results.empty()) {
        status_label->setText(QStringLiteral("就绪 - 请选择清理项目并点击扫描"));
        status_label->setStyleSheet(clean_page_style::status_ready());
    }
    scan_results.clear();
    clear_review_choices();
    clear_duplicates();
    result_list->clear();
    large_files_text->clear();
    large_files_text->hide();
    total_size_label->setText(QStringLiteral("可清理: 0 MB"));
    file_count_label->setText(QStringLiteral("文件数: 0"));
}

void MainWindow::select_all()
{
    for (const auto& [key, box] : checkboxes) {
        if (box->isEnabled())
            box->setChecked(true);
    }
}

void MainWindow::deselect_all()
{
    for (const auto& [key, box] : checkboxes)
        box->setChecked(false);
}

void MainWindow::switch_to_drive_clean(const std::string& drive)
{
    if (worker_busy() && drive != current_drive) {
        // The running task keeps its drive, and so do its results.
        switch_page(1);
        refuse_while_busy();
        return;
    }
    const int index = drive_combo->findData(QString::fromStdString(drive));
    if (index >= 0)
        drive_combo->setCurrentIndex(index);  // runs on_drive_changed only if the index changes
    else
        set_target_drive(drive);
    switch_page(1);
    show_notification(QStringLiteral("已切换到 %1 盘清理界面").arg(QString::fromStdString(drive)),
                      QStringLiteral("success"), 3000);
}

void MainWindow::quick_clean()
{
    switch_page(1);
    if (worker_busy()) {
        // The running task stays in view; it is neither replaced nor joined.
        refuse_while_busy();
        return;
    }
    select_all();
    if (!quick_clean_timer) {
        quick_clean_timer = new QTimer(this);
        quick_clean_timer->setObjectName(QStringLiteral("quick_clean_timer"));
        quick_clean_timer->setSingleShot(true);
        quick_clean_timer->setInterval(400);
        connect(quick_clean_timer, &QTimer::timeout, this, &MainWindow::scan_files);
    }
    // A second quick clean within the delay restarts it: still one scan.
    quick_clean_timer->start();
}

}  // namespace sorvane
