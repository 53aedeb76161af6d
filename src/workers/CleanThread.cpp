#include "CleanThread.h"

#include "CleanJournal.h"
#include "DuplicateRemover.h"
#include "ScanResults.h"
#include "SizeFormat.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace sorvane {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// "清理 3 个文件，释放 1.00 MB": the cleans of the original nine categories
// keep that form; the later ones also say what could not be removed, and
// the empty-folder clean counts folders.
QString cleaned_text(const std::string& key, const CleanSummary& cleaned)
{
    const bool folders = key == "empty_folders";
    const bool with_failures = folders || key == "software_cache" || key == "memory_dumps";
    QString line = QStringLiteral("清理 %1 个%2，释放 %3")
                       .arg(cleaned.cleaned_count)
                       .arg(folders ? QStringLiteral("文件夹") : QStringLiteral("文件"))
                       .arg(text(format_size(cleaned.cleaned_mb)));
    if (with_failures)
        line += QStringLiteral("，失败 %1 个").arg(cleaned.failed);
    return line;
}

}  // namespace

CleanThread::CleanThread(std::vector<std::string> items, const std::string& drive_letter, QObject* parent)
    : QThread(parent), items_to_clean(std::move(items)), gate(platform_services()), cleaner(gate)
{
    register_worker_types();
    if (!drive_letter.empty())
        cleaner.set_current_drive(drive_letter);
    // Every removal passes the gate: there the clean is followed file by file.
    gate.set_removal_observer([this](RemovalGate::Removed kind, bool went) {
        if (progress.name.isEmpty() || (kind == RemovalGate::Removed::folder) != progress.folders)
            return;
        (went ? progress.went : progress.stayed) += 1;
        report_progress(false);
    });
}

CleanThread::~CleanThread()
{
    // Never torn down half-way: a running clean is waited for.
    wait();
}

void CleanThread::stop()
{
    stop_requested.store(true);
    // The gate refuses every removal from now on, whichever category asks;
    // the engine's walks and measurements end at their next step.
    gate.stop();
    cleaner.stop_clean();
    cleaner.cancel_scan();
}

void CleanThread::log(const QString& message)
{
    emit clean_log(message);
}

void CleanThread::run()
{
    // Whatever escapes, a standard exception or anything else, must neither
    // end the process in the middle of a clean nor leave the window waiting:
    // it is logged and the clean ends as usual.
    try {
        clean_all();
        return;
    } catch (const std::exception& e) {
        log(QStringLiteral("[错误] 清理出错: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        log(QStringLiteral("[错误] 清理出错: unknown error"));
    }
    emit clean_finished(1);
}

void CleanThread::follow_category(int index, int total, const QString& name, qint64 expected, bool folders)
{
    progress = Progress{};
    progress.index = index;
    progress.total = total;
    progress.name = name;
    progress.expected = expected;
    progress.folders = folders;
    progress.last_report = std::chrono::steady_clock::now();
}

void CleanThread::report_progress(bool final_report)
{
    // Told four times a second while files go, so that the log never stands
    // still for half a second; a category that is quicker says nothing more.
    constexpr auto kEvery = std::chrono::milliseconds(250);
    const auto now = std::chrono::steady_clock::now();
    if (!final_report && now - progress.last_report < kEvery)
        return;
    progress.last_report = now;
    ++progress.reports;
    const qint64 done = std::min(progress.went + progress.stayed, std::max<qint64>(progress.expected, 0));
    const int within = progress.expected > 0 ? static_cast<int>(done * 100 / progress.expected) : 0;
    const int percent = (progress.index * 100 + within) / progress.total;
    QString message = QStringLiteral("正在清理: %1，已清理 %2 / %3 %4")
                          .arg(progress.name)
                          .arg(progress.went)
                          .arg(progress.expected)
                          .arg(progress.folders ? QStringLiteral("个文件夹") : QStringLiteral("个文件"));
    if (progress.stayed > 0)
        message += QStringLiteral("，失败 %1 个").arg(progress.stayed);
    emit clean_progress(percent, message);
}

void CleanThread::clean_all()
{
    const int total = static_cast<int>(items_to_clean.size());
    log(QStringLiteral("[系统] 开始清理任务，目标磁盘: ") + text(cleaner.current_drive()));
    log(QStringLiteral("[系统] 共 %1 个清理项目").arg(total));
    // Before anything is removed: a kept path must be kept from the first removal on.
    keep_exclusions();
    take_empty_folders_found();
    // A journal that cannot be written is said once in the log; the clean goes on.
    const std::unique_ptr<CleanJournal> journal =
        CleanJournal::open_for_clean(platform_services(), [this](const SysError& error) {
            log(QStringLiteral("[系统] 无法写入清理日志: ") + text(error.text()));
        });
    gate.set_journal(journal.get());
    if (journal) {
        std::vector<std::string> names;
        for (const std::string& key : items_to_clean)
            names.push_back(cleaner.get_category_name(key));
        journal->begin_clean(cleaner.current_drive(), names);
    }
    CleanOutcome outcome;
    double total_mb = 0;
    qint64 total_count = 0;
    qint64 total_folders = 0;

    for (int i = 0; i < total; ++i) {
        const std::string& key = items_to_clean[static_cast<std::size_t>(i)];
        const QString name = text(cleaner.get_category_name(key));
        if (stop_requested.load()) {
            // Not one file of these was touched.
            for (int j = i; j < total; ++j)
                outcome.not_attempted << text(cleaner.get_category_name(items_to_clean[static_cast<std::size_t>(j)]));
            break;
        }
        // The bar shows what is done: this category's share fills as its files go.
        const int percent = i * 100 / total;
        emit clean_progress(percent, QStringLiteral("正在清理: ") + name);
        log(QStringLiteral("[清理] [%1/%2] 正在清理 %3...").arg(i + 1).arg(total).arg(name));

        const auto start = std::chrono::steady_clock::now();
        QString failure;
        bool failed = false;
        try {
            if (key == "duplicate_files") {
                // Exactly the copies the user chose, each checked again
                // against the copy kept; never a new scan.
                follow_category(i, total, name, duplicate_selection.chosen_count(), false);
                const auto [count, mb] = clean_duplicates(name, outcome);
                total_count += count;
                total_mb += mb;
                progress = Progress{};
                if (journal)
                    journal->category_done(name.toStdString());
                continue;
            }
            // Measured once more right before the clean; only a failure of
            // this measurement matters: it keeps the category from being cleaned.
            const ScanResult measured = cleaner.get_category_info(key);
            if (stop_requested.load()) {
                // Stopped while it was being measured: nothing of it went.
                outcome.not_attempted << name;
                if (journal)
                    journal->category_done(name.toStdString());
                continue;
            }
            if (!measured) {
                failed = true;
                failure = text(measured.error().text());
            } else {
                const bool folders = key == "empty_folders";
                follow_category(i, total, name, measured->count, folders);
                const CleanSummary cleaned = cleaner.clean_category(key);
                // A category long enough to be followed ends with where it got to.
                if (progress.reports > 0)
                    report_progress(true);
                const qint64 reached = progress.went + progress.stayed;
                progress = Progress{};
                total_mb += cleaned.cleaned_mb;
                // Folders are no files: the total names them on their own.
                (folders ? total_folders : total_count) += cleaned.cleaned_count;
                (folders ? outcome.folders : outcome.files) += cleaned.cleaned_count;
                outcome.files_mb += cleaned.cleaned_mb;
                outcome.failed += cleaned.failed;
                if (cleaned.error)
                    outcome.failed_categories << name;
                for (const std::string& program : cleaned.skipped) {
                    log(QStringLiteral("[跳过] %1 正在运行，请关闭后再清理其缓存").arg(text(program)));
                    emit clean_skipped(text(program));
                    if (!outcome.skipped_programs.contains(text(program)))
                        outcome.skipped_programs << text(program);
                }
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                log(QStringLiteral("[完成] %1: %2 (耗时 %3s)")
                        .arg(name, cleaned_text(key, cleaned), text(format_fixed(seconds, 2))));
                if (stop_requested.load() && measured->count > reached) {
                    log(QStringLiteral("[系统] 清理已停止: %1 还有 %2 %3未处理")
                            .arg(name)
                            .arg(measured->count - reached)
                            .arg(folders ? QStringLiteral("个文件夹") : QStringLiteral("个文件")));
                }
            }
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failed = true;
            failure = QStringLiteral("unknown error");
        }
        progress = Progress{};
        if (failed) {
            outcome.failed_categories << name;
            const QString msg = QStringLiteral("清理 %1 失败: %2").arg(name, failure);
            log(QStringLiteral("[错误] ") + msg);
            emit clean_progress(percent, msg);
        }
        if (journal) {
            if (failed)
                journal->category_failed(name.toStdString(), failure.toStdString());
            else
                journal->category_done(name.toStdString());
        }
    }
    outcome.stopped = stop_requested.load();
    if (journal) {
        if (outcome.stopped) {
            std::vector<std::string> names;
            for (const QString& n : outcome.not_attempted)
                names.push_back(n.toStdString());
            journal->end_stopped_clean(names);
        } else {
            journal->end_clean();
        }
    }
    gate.set_journal(nullptr);
    finish(outcome, total_count, total_mb, total_folders);
}

void CleanThread::finish(CleanOutcome& outcome, qint64 total_count, double total_mb, qint64 total_folders)
{
    QString totals = QStringLiteral("%1 个文件，释放 %2").arg(total_count).arg(text(format_size(total_mb)));
    if (total_folders > 0)
        totals += QStringLiteral("，删除 %1 个空文件夹").arg(total_folders);
    if (!outcome.stopped) {
        log(QStringLiteral("[系统] 清理完成! 总计清理 ") + totals);
    } else {
        QString line = QStringLiteral("[系统] 清理已停止! 已清理 ") + totals;
        if (!outcome.not_attempted.isEmpty())
            line += QStringLiteral("；未进行: ") + outcome.not_attempted.join(QStringLiteral("、"));
        log(line);
    }
    emit clean_outcome(outcome);
    emit clean_finished(1);
}

void CleanThread::keep_exclusions()
{
    const std::vector<std::string> gone = gate.set_exclusions(exclusions);
    exclusions.clear();
    // A file kept in a review may have gone since the scan; it is said,
    // a few by name, so that nobody thinks it was kept.
    constexpr std::size_t kNamed = 10;
    for (std::size_t i = 0; i < gone.size() && i < kNamed; ++i)
        log(QStringLiteral("[系统] 保留的项目已不存在: ") + text(gone[i]));
    if (gone.size() > kNamed)
        log(QStringLiteral("[系统] 另有 %1 个保留的项目已不存在").arg(gone.size() - kNamed));
}

void CleanThread::take_empty_folders_found()
{
    // Copied on this thread: a long list takes a moment.
    if (!empty_folders_found)
        return;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < empty_folders_found->size(); ++i) {
        if (empty_folders_found->is_folder(i))
            folders.push_back(empty_folders_found->path(i));
    }
    cleaner.set_empty_folders_found(folders);
}

std::pair<qint64, double> CleanThread::clean_duplicates(const QString& name, CleanOutcome& outcome)
{
    if (duplicate_selection.chosen_count() == 0) {
        log(QStringLiteral("[完成] %1: 未选择要删除的副本，没有移除任何文件").arg(name));
        return {0, 0.0};
    }
    // Through the gate, as every removal of a clean: each move is journaled,
    // and so is each copy the last checks left where it was.
    DuplicateRemover remover(gate, gate.journal());
    remover.set_stop_flag(&stop_requested);
    const DuplicateRemover::Summary summary =
        remover.remove(duplicate_selection, [this](const DuplicateRemover::CopyResult& r) {
            log(text(DuplicateRemover::describe(r)));
        });
    const double mb = bytes_to_mib(summary.moved_bytes);
    log(QStringLiteral("[完成] %1: 移入回收站 %2 个副本，释放 %3，跳过 %4 个")
            .arg(name)
            .arg(summary.moved)
            .arg(text(format_size(mb)))
            .arg(summary.skipped));
    if (summary.not_attempted > 0)
        log(QStringLiteral("[系统] 清理已停止: %1 还有 %2 个副本未处理").arg(name).arg(summary.not_attempted));
    outcome.moved += summary.moved;
    outcome.moved_mb += mb;
    outcome.skipped_copies += summary.skipped;
    return {summary.moved, mb};
}

}  // namespace sorvane
