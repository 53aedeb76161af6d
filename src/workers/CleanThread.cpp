#include "CleanThread.h"

#include "CleanJournal.h"
#include "DuplicateRemover.h"
#include "ScanResults.h"
#include "SizeFormat.h"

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
}

CleanThread::~CleanThread()
{
    // Never torn down half-way: a running clean is waited for.
    wait();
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
    double total_mb = 0;
    qint64 total_count = 0;
    qint64 total_folders = 0;

    for (int i = 0; i < total; ++i) {
        const std::string& key = items_to_clean[static_cast<std::size_t>(i)];
        const QString name = text(cleaner.get_category_name(key));
        const int percent = (i + 1) * 100 / total;
        emit clean_progress(percent, QStringLiteral("正在清理: ") + name);
        log(QStringLiteral("[清理] [%1/%2] 正在清理 %3...").arg(i + 1).arg(total).arg(name));

        const auto start = std::chrono::steady_clock::now();
        QString failure;
        bool failed = false;
        try {
            if (key == "duplicate_files") {
                // Exactly the copies the user chose, each checked again
                // against the copy kept; never a new scan.
                const auto [count, mb] = clean_duplicates(name);
                total_count += count;
                total_mb += mb;
                if (journal)
                    journal->category_done(name.toStdString());
                continue;
            }
            // Measured once more right before the clean; only a failure of
            // this measurement matters: it keeps the category from being cleaned.
            const ScanResult measured = cleaner.get_category_info(key);
            if (!measured) {
                failed = true;
                failure = text(measured.error().text());
            } else {
                const CleanSummary cleaned = cleaner.clean_category(key);
                total_mb += cleaned.cleaned_mb;
                // Folders are no files: the total names them on their own.
                (key == "empty_folders" ? total_folders : total_count) += cleaned.cleaned_count;
                for (const std::string& program : cleaned.skipped) {
                    log(QStringLiteral("[跳过] %1 正在运行，请关闭后再清理其缓存").arg(text(program)));
                    emit clean_skipped(text(program));
                }
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                log(QStringLiteral("[完成] %1: %2 (耗时 %3s)")
                        .arg(name, cleaned_text(key, cleaned), text(format_fixed(seconds, 2))));
            }
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failed = true;
            failure = QStringLiteral("unknown error");
        }
        if (failed) {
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
    if (journal)
        journal->end_clean();
    gate.set_journal(nullptr);

    QString summary = QStringLiteral("[系统] 清理完成! 总计清理 %1 个文件，释放 %2")
                          .arg(total_count)
                          .arg(text(format_size(total_mb)));
    if (total_folders > 0)
        summary += QStringLiteral("，删除 %1 个空文件夹").arg(total_folders);
    log(summary);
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

std::pair<qint64, double> CleanThread::clean_duplicates(const QString& name)
{
    if (duplicate_selection.chosen_count() == 0) {
        log(QStringLiteral("[完成] %1: 未选择要删除的副本，没有移除任何文件").arg(name));
        return {0, 0.0};
    }
    // Through the gate, as every removal of a clean: each move is journaled,
    // and so is each copy the last checks left where it was.
    DuplicateRemover remover(gate, gate.journal());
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
    return {summary.moved, mb};
}

}  // namespace sorvane
