#include "ScanThread.h"

#include "DistinctFiles.h"
#include "ScanFigures.h"
#include "SizeFormat.h"

#include <chrono>
#include <exception>

namespace sorvane {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ScanThread::ScanThread(std::vector<std::string> categories_, std::string drive_letter_, QObject* parent)
    : QThread(parent), categories(std::move(categories_)), drive_letter(std::move(drive_letter_))
{
    register_worker_types();
    if (!drive_letter.empty())
        cleaner.set_current_drive(drive_letter);
    // A duplicate search reads every candidate: the log says where it stands.
    cleaner.set_duplicate_progress([this](std::size_t files, std::size_t candidates, bool reading_whole) {
        if (is_canceled.load())
            return;
        if (reading_whole)
            log(QStringLiteral("[扫描] 重复文件: %1 个文件首尾内容相同，正在比对全部内容").arg(candidates));
        else
            log(QStringLiteral("[扫描] 重复文件: 已列出 %1 个文件，其中 %2 个大小相同").arg(files).arg(candidates));
    });
    // Once a drive: whether the large files, or the files compared for
    // duplicates, come from the drive's own table (fast, elevated on NTFS)
    // or from walking its folders, and why not.
    const auto listing_log = [this](const QString& what) {
        return [this, what](const std::string& drive, bool from_table, const std::string& reason) {
            if (is_canceled.load())
                return;
            if (from_table)
                log(QStringLiteral("[扫描] %1: %2 由主文件表读取").arg(what, text(drive)));
            else
                log(QStringLiteral("[扫描] %1: %2 逐个文件夹读取（未用主文件表: %3）").arg(what, text(drive), text(reason)));
        };
    };
    cleaner.set_listing_sink(listing_log(QStringLiteral("大型文件")));
    cleaner.set_duplicate_listing_sink(listing_log(QStringLiteral("重复文件")));
}

ScanThread::~ScanThread()
{
    // A worker must never be destroyed while its thread runs.
    cancel();
    // Blocks until run() has returned. Cancelling first keeps that from lasting through all the
    // remaining categories.
    wait();
}

void ScanThread::cancel()
{
    // The flag is set before the engine is told to stop. If the engine then returns early with
    // partial figures, scan_all() already sees the flag and drops them.
    is_canceled.store(true);
    cleaner.cancel_scan();
}

void ScanThread::log(const QString& message)
{
    emit scan_log(message);
}

void ScanThread::run()
{
    // Once for the whole run, never inside a category's scan: a cancel that
    // lands at any later moment, even between the check before a category
    // and the start of its scan, stops the run. One that came before this
    // point is in is_canceled, which the loop checks first.
    cleaner.reset_scan_cancel();
    try {
        scan_all();
    } catch (const std::exception& e) {
        const QString msg = QStringLiteral("扫描出错: ") + QString::fromUtf8(e.what());
        log(QStringLiteral("[错误] ") + msg);
        emit scan_message(msg);
    } catch (...) {
        const QString msg = QStringLiteral("扫描出错: unknown error");
        log(QStringLiteral("[错误] ") + msg);
        emit scan_message(msg);
    }
}

void ScanThread::scan_all()
{
    const int total = static_cast<int>(categories.size());
    log(QStringLiteral("[系统] 开始扫描任务，目标磁盘: ") + text(drive_letter));
    log(QStringLiteral("[系统] 共 %1 个扫描项目").arg(total));

    ScanResults results;
    // One numbering for the whole run: a file two categories count is one
    // file in every total.
    DistinctFiles distinct;
    for (int i = 0; i < total; ++i) {
        if (is_canceled.load()) {
            log(QStringLiteral("[系统] 扫描已取消"));
            break;
        }
        const std::string& key = categories[static_cast<std::size_t>(i)];
        const QString name = text(cleaner.get_category_name(key));
        const int percent = (i + 1) * 100 / total;
        emit scan_progress(percent, QStringLiteral("正在扫描: ") + name);
        log(QStringLiteral("[扫描] [%1/%2] 正在扫描 %3...").arg(i + 1).arg(total).arg(name));

        ScanSummary summary;
        // The window keeps what each category counted, so that the user can
        // look through it and keep single items from the clean.
        auto items = std::make_shared<ScanItemStore>();
        auto numbers = std::make_shared<std::vector<std::uint32_t>>();
        // An item of the bin is named by where it was, not where it lies:
        // it is no other category's file.
        const bool own_files = key == "recycle_bin";
        if (key != "duplicate_files") {
            cleaner.set_item_sink([items, numbers, own_files, &distinct](const ScanItem& item) {
                items->add(item);
                numbers->push_back(own_files ? distinct.unique() : distinct.number(item.path, item.identity));
            });
        }
        const auto start = std::chrono::steady_clock::now();
        bool failed = false;
        QString failure;
        try {
            ScanResult scanned = cleaner.scan_category(key, drive_letter, [this](std::int64_t count, double mb) {
                on_large_file_progress(count, mb);
            });
            if (scanned) {
                summary = std::move(scanned.value());
            } else {
                failed = true;
                failure = text(scanned.error().text());
            }
        } catch (const std::exception& e) {
            failed = true;
            failure = QString::fromUtf8(e.what());
        }
        cleaner.set_item_sink(nullptr);
        items->finish();
        if (!failed) {
            log(QStringLiteral("[完成] %1: 找到 %2 个文件，共 %3 (耗时 %4s)")
                    .arg(name)
                    .arg(summary.count)
                    .arg(text(format_size(summary.size_mb)))
                    .arg(text(format_fixed(seconds_since(start), 2))));
        } else {
            log(QStringLiteral("[错误] 扫描 %1 失败: %2").arg(name, failure));
            summary = ScanSummary{};
        }

        // A cancel that landed while this category ran drops its result.
        if (is_canceled.load())
            break;

        CategoryResult result;
        result.name = name;
        result.size_mb = summary.size_mb;
        result.count = summary.count;
        result.files = std::move(summary.files);
        result.duplicate_groups = std::move(summary.duplicate_groups);
        result.drives = cleaner.category_drives(key, drive_letter, false);
        if (key == "duplicate_files") {
            numbers->clear();
            for (const DuplicateGroup& group : result.duplicate_groups) {
                for (const DuplicateCopy& copy : group.files)
                    numbers->push_back(distinct.number(copy.path, copy.identity));
            }
            result.file_numbers = std::move(numbers);
        } else if (!failed) {
            result.items = std::move(items);
            numbers->shrink_to_fit();
            result.file_numbers = std::move(numbers);
        }
        results.insert(key, std::move(result));
    }

    if (!is_canceled.load()) {
        // Each file once, however many categories counted it.
        const ScanFigures::Figure found = ScanFigures::found(results);
        log(QStringLiteral("[系统] 扫描完成! 总计: %1 个文件，%2")
                .arg(found.count)
                .arg(text(format_size(found.mib()))));
        emit scan_result(results);
    } else {
        emit scan_message(QStringLiteral("扫描已取消"));
    }
}

void ScanThread::on_large_file_progress(std::int64_t count, double total_mb)
{
    // Runs on this worker's thread, inside the engine's scan.
    if (is_canceled.load())
        return;
    // The signal carries an int, so the count is narrowed here; the log line keeps all 64 bits.
    emit scan_file_found(static_cast<int>(count), total_mb);
    log(QStringLiteral("[扫描] 已发现 %1 个大型文件，共 %2 MB").arg(count).arg(text(format_fixed(total_mb, 1))));
}

}  // namespace sorvane
