#include "CleanThread.h"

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

}  // namespace

CleanThread::CleanThread(std::vector<std::string> items, const std::string& drive_letter, QObject* parent)
    : QThread(parent), items_to_clean(std::move(items))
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
    const int total = static_cast<int>(items_to_clean.size());
    log(QStringLiteral("[系统] 开始清理任务，目标磁盘: ") + text(cleaner.current_drive()));
    log(QStringLiteral("[系统] 共 %1 个清理项目").arg(total));
    double total_mb = 0;
    qint64 total_count = 0;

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
                total_count += cleaned.cleaned_count;
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                log(QStringLiteral("[完成] %1: 清理 %2 个文件，释放 %3 (耗时 %4s)")
                        .arg(name)
                        .arg(cleaned.cleaned_count)
                        .arg(text(format_size(cleaned.cleaned_mb)))
                        .arg(text(format_fixed(seconds, 2))));
            }
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromUtf8(e.what());
        }
        if (failed) {
            const QString msg = QStringLiteral("清理 %1 失败: %2").arg(name, failure);
            log(QStringLiteral("[错误] ") + msg);
            emit clean_progress(percent, msg);
        }
    }

    log(QStringLiteral("[系统] 清理完成! 总计清理 %1 个文件，释放 %2")
            .arg(total_count)
            .arg(text(format_size(total_mb))));
    emit clean_finished(1);
}

std::pair<qint64, double> CleanThread::clean_duplicates(const QString& name)
{
    if (duplicate_selection.chosen_count() == 0) {
        log(QStringLiteral("[完成] %1: 未选择要删除的副本，没有移除任何文件").arg(name));
        return {0, 0.0};
    }
    DuplicateRemover remover(platform_services());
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
