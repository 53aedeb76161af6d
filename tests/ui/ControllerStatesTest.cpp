// The controller's working states with real workers on fixture drives: what
// each step says (status line, toast and how long it stays), what the timers
// after a scan or a clean do, and what a change of the target drive drops.
#include "AnimatedButton.h"
#include "CleanPageFixture.h"
#include "SingleShotTimers.h"
#include "SizeFormat.h"

#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QTextEdit>

using namespace clean_page_testing;
namespace timers = single_shot_timers;

namespace {

// 64-bit, so that 2 * GiB is worked out without overflow: it is 2^31, one more than a signed
// 32-bit int holds.
constexpr std::uint64_t GiB = 1024 * MiB;

// Fills C: with one item per place a scan looks at. The sizes are tied to the total expected in
// each_step_says_what_it_does: 2 MiB of prefetch and 1 MiB each from the system's temporary
// folder, the user's, Downloads and the recycle bin make 6 MiB. Changing a size here changes that
// text.
void populate(Fixture& f)
{
    f.file("C:\\Windows\\Prefetch\\A.pf", 2 * MiB);
    f.file("C:\\Windows\\Temp\\cab_1.tmp", 1 * MiB);
    f.file("C:\\Users\\me\\AppData\\Local\\Temp\\t1.tmp", 1 * MiB);
    // The age is 40 days in seconds, old enough for the download to count towards the total.
    f.file("C:\\Users\\me\\Downloads\\old.zip", 1 * MiB, 40 * 86400);
    // Not part of the 6 MiB, though it is by far the largest file: large files are listed for the
    // user and never cleaned.
    f.file("C:\\Users\\me\\Videos\\holiday.mp4", 2 * GiB);
    f.platform.recycle_bin_items = std::vector<RecycleBinItem>{{"C:\\$Recycle.Bin\\a", 1 * MiB}};
}

// The caller owns the fixture and wraps it in a unique_ptr. D: is mapped and listed in the
// constructor's callback, the files are added afterwards. The order of the roots gives the
// selector's indexes: 0 is C:, 1 is D:.
Fixture* two_drives()
{
    auto* f = new Fixture([](Fixture& f) {
        f.map_d();
        f.platform.drive_roots = std::vector<std::string>{"C:\\", "D:\\"};
    });
    populate(*f);
    f->file("D:\\Temp\\render.bin", 3 * MiB);
    return f;
}

// How long the toast now on screen stays: its newest hiding timer.
int toast_duration(const Fixture& f)
{
    // Children are kept in the order they were added, so walking backwards meets the newest timer
    // first. Timers of earlier toasts that have stopped are passed over.
    const QList<QTimer*> pending = f.window->notification->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        if ((*it)->isActive())
            return (*it)->interval();
    // No toast is waiting to hide; -1 matches none of the expected durations.
    return -1;
}

// Runs a whole scan of the current drive. The QTRY macro keeps the event loop turning, which the
// worker's queued signals need to arrive. On a timeout it returns from this helper only, and the
// caller's own checks still run.
void scan_to_end(Fixture& f)
{
    f.click(f.w().scan_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
}

// Needs a finished scan, since without results the click leads to a request to scan first. The
// answer is queued before the click because the confirmation opens during it. The wait is on the
// status text, which still holds the scan's words until the clean has ended.
void clean_to_end(Fixture& f)
{
    f.boxes.answers << QMessageBox::Yes;
    f.click(f.w().clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(f.w().status_label->text(), QString("清理完成"), kWorkerTimeout);
}

// Goes through the data tables as an int, which QFETCH can read without a metatype being declared
// for the enum.
enum Step { scan_starts, scan_done, scan_cancelled, scan_failed, clean_starts, clean_done, drive_switched, busy };

}  // namespace

// Qt Test runs the slots in the order declared and calls a slot ending in _data first, to supply
// the rows of the test of the same name. Each test builds its own fixture, so no state passes
// between rows.
class ControllerStatesTest : public QObject {
    Q_OBJECT
private slots:
    void each_step_says_what_it_does_data();
    void each_step_says_what_it_does();
    void the_live_log_hides_3000_ms_after_the_end_data();
    void the_live_log_hides_3000_ms_after_the_end();
    void a_clean_refreshes_the_disks_twice_and_hides_the_large_files();
    void a_change_of_drive_drops_the_results_data();
    void a_change_of_drive_drops_the_results();
    void the_drive_stays_while_a_task_runs();
};

void ControllerStatesTest::each_step_says_what_it_does_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("status");  // empty: not this step's to say
    QTest::addColumn<QString>("toast");   // %1: the scan's total
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("duration");
    // Toasts for a start, a change of drive or a refusal stay 3000 ms; those that tell how a task
    // ended stay 5000 ms.
    QTest::newRow("scan starts") << int(scan_starts) << "正在扫描..." << "开始扫描 C:\\ 盘..." << kInfoIcon << 3000;
    QTest::newRow("scan done") << int(scan_done) << "扫描完成，发现 %1 可清理空间" << "扫描完成! 发现可清理 %1"
                               << kSuccessIcon << 5000;
    QTest::newRow("scan cancelled") << int(scan_cancelled) << "扫描已取消" << "扫描已取消" << kWarningIcon << 5000;
    QTest::newRow("scan failed") << int(scan_failed) << "扫描出错: 设备未就绪" << "扫描出错: 设备未就绪"
                                 << kErrorIcon << 5000;
    QTest::newRow("clean starts") << int(clean_starts) << "正在清理..." << "开始清理 C:\\ 盘..." << kInfoIcon << 3000;
    QTest::newRow("clean done") << int(clean_done) << "清理完成" << "清理完成! C:\\ 盘空间已释放" << kSuccessIcon
                                << 5000;
    // The empty status skips that check for this row and the next.
    QTest::newRow("drive switched") << int(drive_switched) << "" << "已切换到 D:\\ 盘清理界面" << kSuccessIcon << 3000;
    QTest::newRow("busy") << int(busy) << "" << "已有任务正在进行，请等待其完成" << kWarningIcon << 3000;
}

// Brings the window to one step, then makes the same four checks for all of them. Where the step
// is a start, the worker is held at a folder, or it could finish and replace the texts before they
// are read.
void ControllerStatesTest::each_step_says_what_it_does()
{
    QFETCH(int, step);
    QFETCH(QString, status);
    QFETCH(QString, toast);
    QFETCH(QString, icon);
    QFETCH(int, duration);
    std::unique_ptr<Fixture> f(two_drives());
    MainWindow& w = f->w();
    f->show_clean_page();

    switch (step) {
    case scan_starts:
        w.progress_bar->setValue(100);  // where the last task left it
        f->hold_at("C:\\Users\\me\\Downloads");
        w.scan_files();
        // Before any report of the worker arrives: the bar starts from nothing.
        QCOMPARE(w.progress_bar->value(), 0);
        break;
    case scan_done:
        scan_to_end(*f);
        break;
    case scan_cancelled:
        f->hold_at("C:\\Users\\me\\Downloads");
        f->click(w.scan_btn);
        // Cancelling only once the worker stands at the gate makes sure the scan is cut off
        // midway. The gate opens after the click, so the worker finds the cancellation when it
        // goes on.
        QTRY_VERIFY_WITH_TIMEOUT(f->gate.reached.load(), kWorkerTimeout);
        f->click(w.cancel_btn);
        f->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(f->idle(), kWorkerTimeout);
        break;
    case scan_failed:
        // The worker's end without a result, as a scan that broke off sends it.
        w.on_scan_message("扫描出错: 设备未就绪");
        // The end must leave the error standing: the status line and the toast are both compared
        // with it below.
        w.on_scan_finished();
        break;
    case clean_starts:
        scan_to_end(*f);
        // Set after the scan, which reads Prefetch too and would otherwise be the one to stop
        // here.
        f->hold_at("C:\\Windows\\Prefetch");
        f->boxes.answers << QMessageBox::Yes;
        w.clean_files();
        break;
    case clean_done:
        scan_to_end(*f);
        clean_to_end(*f);
        break;
    case drive_switched:
        w.switch_to_drive_clean("D:\\");
        break;
    case busy:
        f->hold_at("C:\\Users\\me\\Downloads");
        f->click(w.scan_btn);
        // Refused while the scan is held. The toast read below must be this refusal and no longer
        // the scan's opening one.
        w.clean_files();
        break;
    }

    // What a clean of the ticked categories would remove, each file once: the
    // user's temporary folder is measured by the temporary files and the
    // software caches both (2 + 1 + 1 + 1 + 1 MiB, not 7); no other step
    // names a total.
    const QString total = step == scan_done ? QStringLiteral("6.00 MB") : QString();
    if (!status.isEmpty())
        QCOMPARE(w.status_label->text(), status.arg(total));
    // A text without %1 comes back from arg() unchanged, with a warning in the log, so the rows
    // without a total can share this line.
    QCOMPARE(f->toast_text(), toast.arg(total));
    QCOMPARE(f->toast_icon(), icon);
    QCOMPARE(toast_duration(*f), duration);

    // Lets a held worker run out before the fixture is destroyed.
    f->gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(f->idle(), kWorkerTimeout);
}

void ControllerStatesTest::the_live_log_hides_3000_ms_after_the_end_data()
{
    QTest::addColumn<int>("step");
    QTest::newRow("scan") << int(scan_done);
    QTest::newRow("cancelled scan") << int(scan_cancelled);
    QTest::newRow("clean") << int(clean_done);
}

void ControllerStatesTest::the_live_log_hides_3000_ms_after_the_end()
{
    QFETCH(int, step);
    std::unique_ptr<Fixture> f(two_drives());
    MainWindow& w = f->w();
    f->show_clean_page();
    // The scan comes before the snapshot below, so that its own hiding timer is not mistaken for
    // the clean's.
    if (step == clean_done)
        scan_to_end(*f);

    // Timers already waiting are noted here; whatever is pending later and not in this list was
    // started by the step under test.
    const QList<timers::Timer> before = timers::pending();
    if (step == scan_done) {
        scan_to_end(*f);
    } else if (step == scan_cancelled) {
        f->hold_at("C:\\Users\\me\\Downloads");
        f->click(w.scan_btn);
        QTRY_VERIFY_WITH_TIMEOUT(f->gate.reached.load(), kWorkerTimeout);
        f->click(w.cancel_btn);
        f->gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(f->idle(), kWorkerTimeout);
    } else {
        clean_to_end(*f);
    }
    const QList<timers::Timer> started = timers::started_since(before);
    QVERIFY(w.log_text->isVisible());  // the last lines stay readable for a while
    QStringList delays;
    for (int ms : timers::intervals(started))
        delays << QString::number(ms);
    // Fires the 3000 ms timer by hand instead of waiting for it. If none was started with that
    // delay, the message lists those that were.
    QVERIFY2(timers::fire(started, 3000), qPrintable("delays started: " + delays.join(' ')));
    QVERIFY(w.log_text->isHidden());
}

void ControllerStatesTest::a_clean_refreshes_the_disks_twice_and_hides_the_large_files()
{
    std::unique_ptr<Fixture> f(two_drives());
    MainWindow& w = f->w();
    f->show_clean_page();
    w.checkbox("large_files")->setChecked(true);
    scan_to_end(*f);
    QVERIFY(w.large_files_text->isVisible());
    QVERIFY(w.large_files_text->toPlainText().contains("holiday.mp4"));

    // Changed between scan and clean, so the bar can only reach 50 if the clean reads the disk
    // again.
    f->platform.disk_usage.insert_or_assign("C:\\", DiskUsage{100 * GiB, 50 * GiB, 50 * GiB});
    const QList<timers::Timer> before = timers::pending();
    clean_to_end(*f);
    const QList<timers::Timer> started = timers::started_since(before);
    // Exactly two timers: the second refresh of the disks at 2000 ms and the hiding of the log at
    // 3000 ms.
    QCOMPARE(timers::intervals(started), QList<int>({2000, 3000}));
    QCOMPARE(w.disk_progress_bars.at("C:\\")->value(), 50);  // refreshed at once
    QVERIFY(w.large_files_text->isHidden());                // reported, never cleaned, and gone with the results
    QVERIFY(f->exists("C:\\Users\\me\\Videos\\holiday.mp4"));

    // What the system frees a little later shows two seconds on.
    f->platform.disk_usage.insert_or_assign("C:\\", DiskUsage{100 * GiB, 30 * GiB, 70 * GiB});
    // The bar shows the used share: 30 of 100 GiB gives 30, where the free share would give 70.
    QVERIFY(timers::fire(started, 2000));
    QCOMPARE(w.disk_progress_bars.at("C:\\")->value(), 30);
}

void ControllerStatesTest::a_change_of_drive_drops_the_results_data()
{
    QTest::addColumn<bool>("by_card");
    QTest::newRow("the selector") << false;
    QTest::newRow("a drive card") << true;
}

// Scans D:, moves to C: by the selector or by a card, and expects both ways to clear the same
// things.
void ControllerStatesTest::a_change_of_drive_drops_the_results()
{
    QFETCH(bool, by_card);
    std::unique_ptr<Fixture> f(two_drives());
    MainWindow& w = f->w();
    f->show_clean_page();
    w.checkbox("large_files")->setChecked(true);
    // Gives the large files box something to show for D:, so that its emptying can be seen.
    f->file("D:\\Users\\me\\big.mkv", 2 * GiB);
    w.drive_combo->setCurrentIndex(1);
    scan_to_end(*f);
    QVERIFY(!w.scan_results.empty());
    QVERIFY(w.result_list->count() > 0);
    QVERIFY(w.large_files_text->isVisible());

    if (by_card)
        w.on_card_click("C:\\");
    else
        w.drive_combo->setCurrentIndex(0);
    QCOMPARE(w.current_drive, std::string("C:\\"));
    QVERIFY(w.scan_results.empty());
    QCOMPARE(w.result_list->count(), 0);
    QVERIFY(w.large_files_text->isHidden());
    QVERIFY(w.large_files_text->toPlainText().isEmpty());
    QCOMPARE(w.total_size_label->text(), QString("可清理: 0 MB"));
    QCOMPARE(w.file_count_label->text(), QString("文件数: 0"));
    QCOMPARE(w.status_label->text(), QString("就绪 - 请选择清理项目并点击扫描"));

    // A clean of C: asks for a scan of C: first, whatever the answer would have been.
    f->boxes.answers << QMessageBox::Yes;
    f->click(w.clean_btn);
    // One box means the request to scan came alone, with no confirmation after it to take the
    // queued Yes.
    QCOMPARE(f->boxes.seen.size(), 1);
    QCOMPARE(f->boxes.seen[0].text, QString("请先扫描垃圾文件"));
    QVERIFY(w.clean_thread == nullptr);
    QVERIFY(f->exists("C:\\Windows\\Temp\\cab_1.tmp"));
    QVERIFY(f->exists("C:\\Users\\me\\AppData\\Local\\Temp\\t1.tmp"));

    // Back on D: the results do not come back either.
    w.drive_combo->setCurrentIndex(1);
    QVERIFY(w.scan_results.empty());
}

void ControllerStatesTest::the_drive_stays_while_a_task_runs()
{
    std::unique_ptr<Fixture> f(two_drives());
    MainWindow& w = f->w();
    f->show_clean_page();
    QVERIFY(w.drive_combo->isEnabled());
    f->hold_at("C:\\Users\\me\\Downloads");
    f->click(w.scan_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f->gate.reached.load(), kWorkerTimeout);
    QVERIFY(!w.drive_combo->isEnabled());
    // Leaves the clean page first, so that the card click has to bring it back for the check of
    // the page index to pass.
    w.switch_page(0);
    w.on_card_click("D:\\");
    QCOMPARE(w.content_stack->currentIndex(), 1);  // the running task in view
    QCOMPARE(w.current_drive, std::string("C:\\"));
    QCOMPARE(w.drive_combo->currentIndex(), 0);
    QCOMPARE(f->toast_text(), QString("已有任务正在进行，请等待其完成"));
    f->gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(f->idle(), kWorkerTimeout);
    QVERIFY(w.drive_combo->isEnabled());
    // The refused change of drive must not have dropped what the scan went on to find.
    QVERIFY(w.scan_results.contains("temp"));  // the scan's results, for the drive still shown
}

QTEST_MAIN(ControllerStatesTest)
#include "ControllerStatesTest.moc"
