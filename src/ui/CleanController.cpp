// Confirming, running and finishing a clean.
#include "MainWindow.h"

#include "AnimatedButton.h"
#include "CleanPageStyles.h"
#include "CleanSummaryText.h"
#include "CleanThread.h"
#include "ScanFigures.h"
#include "SizeFormat.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace sorvane {

namespace style = clean_page_style;

std::vector<std::string> MainWindow::keys_to_clean() const
{
    // Whether a box is enabled does not matter here: a tick carried over
    // from the system drive still counts, as long as the last scan saw it.
    std::vector<std::string> keys;
    for (const auto& [key, box] : checkboxes) {
        if (box->isChecked() && scan_results.contains(key))
            keys.push_back(key);
    }
    // The bin is emptied when ticked, even if the last scan left it out.
    const QCheckBox* bin = checkbox("recycle_bin");
    if (bin && bin->isChecked() && std::find(keys.begin(), keys.end(), "recycle_bin") == keys.end())
        keys.push_back("recycle_bin");
    return keys;
}

void MainWindow::clean_files()
{
    if (worker_busy()) {
        refuse_while_busy();
        return;
    }
    if (scan_results.empty()) {
        QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("请先扫描垃圾文件"));
        return;
    }
    std::vector<std::string> selected = keys_to_clean();
    if (selected.empty()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("没有可清理的项目"));
        return;
    }
    // Large files are only reported, never removed.
    selected.erase(std::remove(selected.begin(), selected.end(), "large_files"), selected.end());
    if (selected.empty()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("大型文件不会自动清理，请选择其他项目"));
        return;
    }

    // Only what the cleans can remove: a report-only category adds nothing,
    // a reviewed one only what is still ticked, and a file that two
    // categories name counts once.
    const ScanFigures::Figure estimate =
        ScanFigures::cleanable(scan_results, selected, review_choices, duplicate_selection);
    QString question = QStringLiteral("确定要清理选中的 %1 个项目吗？\n预计可释放 %2 空间。")
                           .arg(selected.size())
                           .arg(QString::fromStdString(format_size(estimate.mib())));
    // Only when it is true: the bin is emptied for good, the user should know.
    if (std::find(selected.begin(), selected.end(), "recycle_bin") != selected.end())
        question += QStringLiteral("\n包含回收站清理。");
    std::vector<clean_text::CategoryLine> lines;
    for (const std::string& key : selected) {
        lines.push_back({key, QString::fromStdString(cleaner.get_category_name(key)),
                         ScanFigures::category(scan_results, key, review_choices, duplicate_selection)});
    }
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认清理"), question, QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setInformativeText(clean_text::confirmation_details(lines, estimate));
    // No is the default: Enter alone must not delete anything.
    box.setDefaultButton(QMessageBox::No);
    const quint64 asked_on = scan_generation;
    if (box.exec() != QMessageBox::Yes)
        return;
    // The question ran an event loop: a delayed quick clean may have started
    // a scan meanwhile, whose results are not what was confirmed.
    if (worker_busy() || asked_on != scan_generation) {
        refuse_while_busy();
        return;
    }

    activity = Activity::cleaning;
    cleaning_drive = current_drive;
    cleaning_skipped.clear();
    clean_outcome = CleanOutcome();
    set_working_buttons(true);
    status_label->setText(QStringLiteral("正在清理..."));
    status_label->setStyleSheet(style::status_cleaning());
    progress_bar->setValue(0);
    log_text->show();
    log_text->clear();
    const QString drive = QString::fromStdString(current_drive);
    append_live_log(QStringLiteral("开始清理 %1 盘...").arg(drive));
    append_live_log(QStringLiteral("准备清理项目: ") + display_names(selected));
    show_notification(QStringLiteral("开始清理 %1 盘...").arg(drive), QStringLiteral("info"));

    // The previous clean has ended (we were idle); see scan_files.
    if (clean_thread)
        clean_thread->deleteLater();
    clean_thread = new CleanThread(selected, current_drive, this);
    clean_thread->set_duplicate_selection(duplicate_selection);
    std::vector<std::string> kept = review_choices.exclusions();
    if (!kept.empty())
        append_live_log(QStringLiteral("保留 %1 个已取消勾选的项目").arg(kept.size()));
    clean_thread->set_exclusions(std::move(kept));
    // Empty folders go only as the scan found them: not one that the same
    // clean empties on its way (duplicates moved away, say).
    if (const CategoryResult* folders = scan_results.find("empty_folders"))
        clean_thread->set_empty_folders_found(folders->items);
    connect(clean_thread, &CleanThread::clean_progress, this, &MainWindow::on_clean_progress);
    connect(clean_thread, &CleanThread::clean_finished, this, &MainWindow::on_clean_finished);
    connect(clean_thread, &CleanThread::clean_log, this, &MainWindow::on_clean_log);
    connect(clean_thread, &CleanThread::clean_skipped, this, &MainWindow::on_clean_skipped);
    connect(clean_thread, &CleanThread::clean_outcome, this, &MainWindow::on_clean_outcome);
    clean_thread->start();
}

void MainWindow::on_clean_progress(int progress, const QString& message)
{
    on_scan_progress(progress, message);
}

void MainWindow::on_clean_log(const QString& message)
{
    on_scan_log(message);
}

void MainWindow::on_clean_outcome(const CleanOutcome& outcome)
{
    clean_outcome = outcome;
}

void MainWindow::on_clean_finished()
{
    set_working_buttons(false);
    const bool stopped = clean_outcome.stopped;
    if (!stopped) {
        progress_bar->setValue(100);
        progress_percent->setText(QStringLiteral("100%"));
    }
    append_live_log(stopped ? QStringLiteral("清理已停止!") : QStringLiteral("清理完成!"));
    QTimer::singleShot(3000, this, &MainWindow::hide_log_after_delay);
    if (stopped) {
        // Said as what it is: part of what was confirmed is still there.
        show_notification(QStringLiteral("清理已停止: 已清理 %1 个文件，释放 %2")
                              .arg(clean_outcome.files + clean_outcome.moved)
                              .arg(QString::fromStdString(format_size(clean_outcome.files_mb + clean_outcome.moved_mb))),
                          QStringLiteral("warning"), 5000);
    } else if (cleaning_skipped.isEmpty()) {
        // The drive that was cleaned, even if the selector has moved on since.
        show_notification(QStringLiteral("清理完成! %1 盘空间已释放").arg(QString::fromStdString(cleaning_drive)),
                          QStringLiteral("success"), 5000);
    } else {
        // Part of what was confirmed is still there: say so, and what to do.
        show_notification(QStringLiteral("清理完成，但 %1 正在运行，其缓存未清理，请关闭后再试")
                              .arg(cleaning_skipped.join(QStringLiteral("、"))),
                          QStringLiteral("warning"), 5000);
    }
    // Still "cleaning" while the box is up: a delayed quick clean firing in
    // its event loop must not start a scan that the reset below would wipe.
    QMessageBox done(QMessageBox::Information, stopped ? QStringLiteral("已停止") : QStringLiteral("完成"),
                     stopped ? QStringLiteral("清理已停止。") : QStringLiteral("清理完成！磁盘空间已释放。"),
                     QMessageBox::Ok, this);
    done.setInformativeText(clean_text::outcome_details(clean_outcome));
    done.exec();
    reset_after_clean();
    if (stopped)
        status_label->setText(QStringLiteral("清理已停止"));
    activity = Activity::idle;
    update_disk_info();
    QTimer::singleShot(2000, this, &MainWindow::update_disk_info);
}

void MainWindow::on_clean_skipped(const QString& program)
{
    if (!cleaning_skipped.contains(program))
        cleaning_skipped << program;
}

void MainWindow::reset_after_clean()
{
    status_label->setText(QStringLiteral("清理完成"));
    status_label->setStyleSheet(style::status_scanning());
    scan_results.clear();
    result_list->clear();
    large_files_text->hide();
    clear_duplicates();
    clear_review_choices();
    total_size_label->setText(QStringLiteral("可清理: 0 MB"));
    file_count_label->setText(QStringLiteral("文件数: 0"));
}

}  // namespace sorvane
