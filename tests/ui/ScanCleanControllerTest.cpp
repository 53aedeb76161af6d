// The controller with real workers on fixture drives, driven by clicks.
#include "AnimatedButton.h"
#include "CleanPageFixture.h"
#include "ScanThread.h"
#include "SizeFormat.h"
#include "StyleRules.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QTextEdit>

using namespace clean_page_testing;

namespace {

// Matches only at the start of a text, so "[12:34:56] 扫描完成!" loses its first 11 characters, the
// space included, while a bracketed tag such as "[系统] " further along stays.
const QRegularExpression kStamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));

// The live log without its time stamps.
QStringList live_lines(const MainWindow& w)
{
    // The loop variable is a copy because remove() edits in place. An empty log still splits into
    // one empty line, so at(0) and last() on the returned list have something to read.
    QStringList out;
    for (QString line : w.log_text->toPlainText().split('\n'))
        out << line.remove(kStamp);
    return out;
}

// Rows come back in display order, which lets a test read the total as the last item.
QStringList item_texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// What a scan left, to compare before and after.
QString describe(const ScanResults& results)
{
    // Each category becomes "key=size/count", so one holding 5 MB in 2 files ends in "=5/2".
    // Comparing two of these strings covers keys, sizes and counts at once and shows the
    // difference when it fails.
    QStringList out;
    for (const auto& [key, r] : results)
        out << QString("%1=%2/%3").arg(QString::fromStdString(key)).arg(r.size_mb).arg(r.count);
    return out.join(' ');
}

// A small system drive: what the default categories find and what they must leave.
void populate(Fixture& f)
{
    // The two .pf files make up the 3.00 MB in 2 files that the scan must report for this folder.
    // notes.txt lies beside them to prove that the extension decides, not the folder.
    f.file("C:\\Windows\\Prefetch\\A.pf", 2 * MiB);
    f.file("C:\\Windows\\Prefetch\\B.pf", 1 * MiB);
    f.file("C:\\Windows\\Prefetch\\notes.txt", 1 * MiB);
    // One file lies directly in the folder and one in a subfolder, so the expected count of 2 is
    // reached only if the scan descends.
    f.file("C:\\Users\\me\\AppData\\Local\\Temp\\t1.tmp", 1 * MiB);
    f.file("C:\\Users\\me\\AppData\\Local\\Temp\\sub\\t2.tmp", 1 * MiB);
    // The third argument is the file's age in seconds: 40 * 86400 is 40 days, past the 30-day
    // limit of the downloads category, and 86400 is one day, which keeps new.zip out.
    f.file("C:\\Users\\me\\Downloads\\old.zip", 1 * MiB, 40 * 86400);
    f.file("C:\\Users\\me\\Downloads\\new.zip", 1 * MiB, 86400);
    f.file("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_1", 3 * MiB);
    // CBS.log is counted under the Windows logs, but readme.txt one level up must be neither
    // counted nor removed.
    f.file("C:\\Windows\\Logs\\CBS\\CBS.log", 1 * MiB);
    f.file("C:\\Windows\\Logs\\readme.txt", 1 * MiB);
    f.file("C:\\Users\\me\\Documents\\report.docx", 1 * MiB);
    // 4 MiB and 1 MiB give the 5.00 MB in 2 files expected for the recycle bin. These items are
    // kept apart from the files above, so the clean is checked on this list and not through
    // exists().
    f.platform.recycle_bin_items =
        std::vector<RecycleBinItem>{{"C:\\$Recycle.Bin\\a", 4 * MiB}, {"C:\\$Recycle.Bin\\b", 1 * MiB}};
}

}  // namespace

class ScanCleanControllerTest : public QObject {
    Q_OBJECT
private slots:
    void scan_then_clean_answered_no_then_yes();
    void large_files_are_listed_but_never_cleaned();
    void empty_folders_go_as_the_scan_listed_them();
    void cancel_keeps_the_previous_results();
    void failed_scan_is_reported_as_an_error();
    void quick_clean_never_starts_a_second_worker();
    void closing_waits_for_a_scan_and_refuses_during_a_clean();
};

void ScanCleanControllerTest::scan_then_clean_answered_no_then_yes()
{
    Fixture f;
    populate(f);
    MainWindow& w = f.w();
    f.show_clean_page();
    f.click(w.scan_btn);
    QVERIFY(!w.scan_btn->isEnabled() && !w.clean_btn->isEnabled() && w.cancel_btn->isEnabled());
    QCOMPARE(f.toast_text(), QString("开始扫描 C:\\ 盘..."));
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);

    QVERIFY(f.boxes.seen.isEmpty());
    const QStringList items = item_texts(w.result_list);
    for (const char* expected : {"📁 临时文件: 2.00 MB (2 个文件)", "⚡ 预读取文件: 3.00 MB (2 个文件)",
                                 "\U0001F5D1\U0000FE0F 回收站: 5.00 MB (2 个文件)",
                                 "📥 下载文件夹(30天前): 1.00 MB (1 个文件)", "📋 Windows日志: 1.00 MB (1 个文件)",
                                 "🌐 浏览器缓存: 3.00 MB (1 个文件)"})
        QVERIFY2(items.contains(QString(expected)), expected);
    // The rows add up to 19 MB in 13 files, but the two temporary files are
    // also the software caches' and two of the 1 MiB files are the
    // duplicates' copies: each file once, 16 MB in 10.
    QCOMPARE(items.last(), QString("总计: 16.00 MB (10 个文件)"));
    QCOMPARE(w.scan_results.size(), std::size_t(13));  // every ticked category, large files not among them
    // What a clean would remove: no duplicate copy is chosen yet.
    const QString total = QStringLiteral("15.00 MB");
    QCOMPARE(w.total_size_label->text(), "可清理: " + total);
    QCOMPARE(w.file_count_label->text(), QString("文件数: 9"));
    QCOMPARE(w.status_label->text(), "扫描完成，发现 " + total + " 可清理空间");
    QCOMPARE(w.progress_bar->value(), 100);
    QCOMPARE(w.progress_percent->text(), QString("100%"));
    QCOMPARE(f.toast_text(), "扫描完成! 发现可清理 " + total);
    QCOMPARE(f.toast_icon(), kSuccessIcon);
    const QStringList live = live_lines(w);
    QCOMPARE(live.at(0), QString("开始扫描 C:\\ 盘..."));
    QVERIFY(live.at(1).startsWith("选中的清理项目: 📁 临时文件, ⚡ 预读取文件, "));
    QVERIFY(live.contains("[系统] 开始扫描任务，目标磁盘: C:\\"));
    QCOMPARE(live.last(), QString("扫描完成!"));
    QVERIFY(w.terminal_log->toPlainText().contains("[系统] 扫描完成! 总计: "));

    // Answered No: nothing goes.
    const std::vector<std::string> doomed = {
        "C:\\Windows\\Prefetch\\A.pf", "C:\\Windows\\Prefetch\\B.pf", "C:\\Users\\me\\AppData\\Local\\Temp\\t1.tmp",
        "C:\\Users\\me\\AppData\\Local\\Temp\\sub\\t2.tmp", "C:\\Users\\me\\Downloads\\old.zip",
        "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_1",
        "C:\\Windows\\Logs\\CBS\\CBS.log"};
    const std::vector<std::string> kept = {"C:\\Windows\\Prefetch\\notes.txt", "C:\\Users\\me\\Downloads\\new.zip",
                                           "C:\\Windows\\Logs\\readme.txt", "C:\\Users\\me\\Documents\\report.docx"};
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].title, QString("确认清理"));
    QVERIFY(f.boxes.seen[0].text.endsWith("\n包含回收站清理。"));
    QVERIFY(w.clean_thread == nullptr);
    for (const std::string& path : doomed)
        QVERIFY2(f.exists(path), path.c_str());

    // Answered Yes: exactly the selected categories' files go.
    f.platform.disk_usage.insert_or_assign("C:\\", DiskUsage{100 * 1073741824ULL, 50 * 1073741824ULL,
                                                             50 * 1073741824ULL});
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QVERIFY(w.clean_thread != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QCOMPARE(f.boxes.seen.size(), 3);
    QCOMPARE(f.boxes.seen[2].title, QString("完成"));
    QCOMPARE(f.boxes.seen[2].text, QString("清理完成！磁盘空间已释放。"));
    for (const std::string& path : doomed)
        QVERIFY2(!f.exists(path), path.c_str());
    for (const std::string& path : kept)
        QVERIFY2(f.exists(path), path.c_str());
    QVERIFY(f.platform.recycle_bin_items->empty());

    QVERIFY(f.idle());
    QVERIFY(w.scan_results.empty());
    QCOMPARE(w.result_list->count(), 0);
    QVERIFY(w.large_files_text->isHidden());
    QCOMPARE(w.total_size_label->text(), QString("可清理: 0 MB"));
    QCOMPARE(w.file_count_label->text(), QString("文件数: 0"));
    QCOMPARE(style_rules::parse(w.status_label->styleSheet())["QLabel"]["color"], QString("#00ff88"));
    QCOMPARE(f.toast_text(), QString("清理完成! C:\\ 盘空间已释放"));
    QCOMPARE(w.disk_progress_bars.at("C:\\")->value(), 50);  // refreshed at once
    const QStringList cleaned = live_lines(w);
    QCOMPARE(cleaned.at(0), QString("开始清理 C:\\ 盘..."));
    QVERIFY(cleaned.at(1).startsWith("准备清理项目: 📁 临时文件, ⚡ 预读取文件, \U0001F5D1\U0000FE0F 回收站, "));
    QCOMPARE(cleaned.last(), QString("清理完成!"));
    QVERIFY(w.terminal_log->toPlainText().contains("[系统] 清理完成! 总计清理 "));

    // The results are gone: a clean now asks for a scan first.
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.last().text, QString("请先扫描垃圾文件"));
}

void ScanCleanControllerTest::empty_folders_go_as_the_scan_listed_them()
{
    Fixture f;
    f.tree.make_dir("C/Users/me/Projects/old");
    f.file("C:\\Users\\me\\Projects\\readme.txt");
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"empty_folders"});
    QVERIFY(f.scan_and_wait());
    QVERIFY(w.scan_results.find("empty_folders"));
    QCOMPARE(w.scan_results.find("empty_folders")->count, qint64(1));
    // Made after the scan: never shown as empty, so never taken.
    f.tree.make_dir("C/Users/me/Projects/new");
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QVERIFY(!f.exists("C:\\Users\\me\\Projects\\old"));
    QVERIFY(f.exists("C:\\Users\\me\\Projects\\new"));
    QVERIFY(w.terminal_log->toPlainText().contains(QStringLiteral(": 清理 1 个文件夹，")));
}

void ScanCleanControllerTest::large_files_are_listed_but_never_cleaned()
{
    Fixture f;
    f.file("C:\\Users\\me\\Documents\\big\\movie_01.mkv", 400 * MiB);  // 12 characters, the biggest
    for (int i = 1; i < 35; ++i)
        f.file("C:\\Users\\me\\Documents\\big\\part_" + std::to_string(100 + i) + ".bin", (200 - i) * MiB);
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"large_files"});
    QVERIFY(f.scan_and_wait());

    QVERIFY(w.large_files_text->isVisible());
    const QStringList text = w.large_files_text->toPlainText().split('\n');
    QCOMPARE(text.at(2), QString("  movie_01.mkv... (400.00 MB)"));
    QCOMPARE(text.at(3), QString("     C:\\Users\\me\\Documents\\big\\movie_01.mkv..."));
    QCOMPARE(text.filter(QRegularExpression("^  \\S.*\\(\\d+\\.\\d\\d MB\\)$")).size(), 20);
    QCOMPARE(text.last(), QString("  ... 还有 15 个文件"));
    QCOMPARE(w.result_list->count(), 2);
    QCOMPARE(w.result_list->item(0)->foreground().color().name(), QString("#ef4444"));
    // Nothing a clean could remove: the large files are only listed, and the status says so.
    QCOMPARE(w.status_label->text(), QStringLiteral("发现 0.00 MB 可清理，包含大型文件请谨慎处理（大型文件仅列出供查看，不会被清理）"));
    QCOMPARE(w.total_size_label->text(), QStringLiteral("可清理: 0.00 MB"));
    QCOMPARE(w.file_count_label->text(), QStringLiteral("文件数: 0"));
    // The worker's large-file progress reached the live log on the way.
    QVERIFY(live_lines(w).filter(QRegularExpression("^发现 30 个大型文件，共 \\d+ MB$")).size() == 1);

    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].text, QString("大型文件不会自动清理，请选择其他项目"));
    QVERIFY(w.clean_thread == nullptr);
    QVERIFY(f.exists("C:\\Users\\me\\Documents\\big\\movie_01.mkv"));
}

void ScanCleanControllerTest::cancel_keeps_the_previous_results()
{
    Fixture f;
    populate(f);
    MainWindow& w = f.w();
    f.show_clean_page();
    QVERIFY(f.scan_and_wait());
    // Snapshots of a completed scan. The cancelled one must leave all of them as they were, though
    // it starts by clearing the list.
    const QString before = describe(w.scan_results);
    const QString total_label = w.total_size_label->text();
    const QString count_label = w.file_count_label->text();
    const QString done_toast = f.toast_text();

    // Held while it lists the downloads, the fourth category.
    f.hold_at("C:\\Users\\me\\Downloads");
    // The gate is set before the click, so the worker cannot run past the folder first. Once it is
    // reached, the scan is certainly under way and stays so until the gate opens.
    f.click(w.scan_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    QCOMPARE(w.result_list->count(), 0);
    // Cancelling only asks the worker to stop. The status changes and the flag is set at once,
    // while the thread is still held at the gate.
    f.click(w.cancel_btn);
    QCOMPARE(w.status_label->text(), QString("正在停止..."));
    QVERIFY(w.scan_thread->canceled());
    // Opened only after the cancel: the other way round, the scan might complete before the
    // request arrives and replace the results.
    f.gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);

    // Results are replaced only by a scan that completes. The counters return to the old figures,
    // but the result list stays empty.
    QCOMPARE(describe(w.scan_results), before);
    QCOMPARE(w.total_size_label->text(), total_label);
    QCOMPARE(w.file_count_label->text(), count_label);
    QCOMPARE(w.result_list->count(), 0);
    QVERIFY(w.large_files_text->isHidden());
    QCOMPARE(w.status_label->text(), QString("扫描已取消"));
    QCOMPARE(f.toast_text(), QString("扫描已取消"));
    QCOMPARE(f.toast_icon(), kWarningIcon);
    QVERIFY(f.toast_text() != done_toast);
    QCOMPARE(w.progress_bar->value(), 100);
    const QStringList live = live_lines(w);
    QCOMPARE(live.last(), QString("扫描已取消"));
    QVERIFY(!live.contains("扫描完成!"));

    // The stop button is of no use once the scan has ended.
    w.cancel_scan();
    // A late call must not bring back "正在停止...", which no worker would ever replace.
    QCOMPARE(w.status_label->text(), QString("扫描已取消"));

    // A clean now works from the previous scan's results.
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].title, QString("确认清理"));
    // Again no answer is queued, so the confirmation counts as refused and the file stays.
    QVERIFY(f.exists("C:\\Windows\\Prefetch\\A.pf"));
}

void ScanCleanControllerTest::failed_scan_is_reported_as_an_error()
{
    Fixture f;
    populate(f);
    MainWindow& w = f.w();
    f.show_clean_page();
    QVERIFY(f.scan_and_wait());
    const QString before = describe(w.scan_results);
    // The worker's end without a result, as a scan that broke off sends it.
    w.log_text->show();
    // Both handlers are called directly, in the order a worker would reach them: the message
    // first, then the end. The end handler has no result to show, and the error text must survive
    // it in the status and reach the toast.
    w.on_scan_message("扫描出错: 设备未就绪");
    w.on_scan_finished();
    QCOMPARE(w.status_label->text(), QString("扫描出错: 设备未就绪"));
    QCOMPARE(f.toast_text(), QString("扫描出错: 设备未就绪"));
    QCOMPARE(f.toast_icon(), kErrorIcon);
    // A failed scan, like a cancelled one, leaves the earlier results in place.
    QCOMPARE(describe(w.scan_results), before);
    QCOMPARE(live_lines(w).last(), QString("扫描出错: 设备未就绪"));
}

void ScanCleanControllerTest::quick_clean_never_starts_a_second_worker()
{
    Fixture f;
    populate(f);
    MainWindow& w = f.w();
    f.show_clean_page();
    // Leaves the clean page first, so that index 1 below is the work of quick_clean() and not left
    // over from the setup.
    w.switch_page(0);

    // Idle: the clean page, every enabled box ticked, a scan 400 ms later.
    w.quick_clean();
    QCOMPARE(w.content_stack->currentIndex(), 1);
    for (const auto& [key, box] : w.checkboxes)
        QVERIFY2(box->isChecked(), key.c_str());
    QVERIFY(w.quick_clean_timer && w.quick_clean_timer->isActive());
    QVERIFY(w.quick_clean_timer->isSingleShot());
    QCOMPARE(w.quick_clean_timer->interval(), 400);
    // During the delay there is only the timer; the worker is created when it fires.
    QVERIFY(w.scan_thread == nullptr);

    // The user starts a scan before the delay is over; the delayed one must not follow.
    f.hold_at("C:\\Users\\me\\Downloads");
    f.click(w.scan_btn);
    // The address of this worker is kept so that later checks can tell whether the window still
    // holds the same one or has started another.
    ScanThread* running = w.scan_thread;
    QVERIFY(running);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    // The scan is held at the gate, so the timer is sure to fire while a worker runs. Being
    // single-shot, it turns inactive once it has fired, which is what the wait below looks for.
    w.quick_clean_timer->setInterval(0);  // instead of waiting out the 400 ms
    w.quick_clean_timer->start();
    QTRY_VERIFY(!w.quick_clean_timer->isActive());
    QCOMPARE(w.scan_thread, running);
    QCOMPARE(f.toast_text(), QString("已有任务正在进行，请等待其完成"));
    QCOMPARE(f.toast_icon(), kWarningIcon);

    // Pressed again while the scan runs: told, nothing scheduled.
    w.switch_page(0);
    // Puts another text into the toast. The same warning is already showing from the timer's
    // attempt, and without this the check below would pass even if quick_clean() said nothing.
    w.show_notification("另一条");
    w.quick_clean();
    QCOMPARE(w.content_stack->currentIndex(), 1);
    QVERIFY(!w.quick_clean_timer->isActive());
    QCOMPARE(f.toast_text(), QString("已有任务正在进行，请等待其完成"));
    QCOMPARE(w.scan_thread, running);

    f.gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
    // The window may count as idle slightly before the thread itself has ended, so this waits for
    // the thread before a new worker is expected.
    QVERIFY(running->isFinished() || running->wait(10000));

    // Idle again: the delayed scan runs, as a new worker.
    w.quick_clean();
    // The timeout has to cover the 400 ms delay, after which a different pointer shows that a new
    // worker was made.
    QTRY_VERIFY_WITH_TIMEOUT(w.scan_thread != running, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
    QVERIFY(w.scan_results.contains("large_files"));  // ticked by the quick clean
    QVERIFY(f.boxes.seen.isEmpty());

    // Closed while a quick clean waits out its delay: no scan behind a closed window.
    w.quick_clean();
    QVERIFY(w.quick_clean_timer->isActive());
    // With no worker running, close() succeeds at once, and it has to stop the timer itself.
    QVERIFY(w.close());
    QVERIFY(!w.quick_clean_timer->isActive());
}

void ScanCleanControllerTest::closing_waits_for_a_scan_and_refuses_during_a_clean()
{
    Fixture f;
    populate(f);
    MainWindow& w = f.w();
    f.show_clean_page();

    // A clean is never torn down by closing: the window stays.
    QVERIFY(f.scan_and_wait());
    f.hold_at("C:\\Windows\\Prefetch");
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(f.toast_text(), QString("正在清理，请等待清理完成后再关闭窗口"));
    QCOMPARE(f.toast_icon(), kWarningIcon);
    f.gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QVERIFY(!f.exists("C:\\Windows\\Prefetch\\A.pf"));

    // A scan is stopped first; the window closes once the worker has ended.
    Gate second;
    auto fired = std::make_shared<std::atomic<bool>>(false);
    f.platform.on_list = [&second, fired](const std::string& path) {
        if (path == "C:\\Users\\me\\Downloads" && !fired->exchange(true))
            second.wait_here();
    };
    f.click(w.scan_btn);
    QTRY_VERIFY_WITH_TIMEOUT(second.reached.load(), kWorkerTimeout);
    ScanThread* running = w.scan_thread;
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QCOMPARE(f.toast_text(), QString("正在停止扫描，扫描停止后窗口将关闭"));
    QVERIFY(running->canceled());
    QCOMPARE(w.status_label->text(), QString("正在停止..."));
    second.open();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), kWorkerTimeout);
    QVERIFY(f.idle());
    QVERIFY(running->wait(10000));
}

QTEST_MAIN(ScanCleanControllerTest)
#include "ScanCleanControllerTest.moc"
