// What the clean page promises before a clean and says after it.
#include "AnimatedButton.h"
#include "CleanPageFixture.h"
#include "ReviewHelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>

#include <filesystem>

using namespace clean_page_testing;
using namespace review_helpers;

namespace {

// Gives the row texts in the order shown, so last() in the tests below is the total row.
QStringList item_texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

}  // namespace

// Each test builds its own Fixture, plants files, opens the clean page, ticks categories and scans
// before it reads any figure. Those that go on to clean queue a Yes first, because a confirmation
// without a queued answer counts as No. The boxes seen are kept in order, so the first is a
// confirmation and, after a finished clean, the last is the completion box.
class HonestCleanFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void report_only_rows_are_marked_and_left_out_of_the_estimate();
    void a_clean_that_left_a_running_browser_warns();
    void files_that_several_categories_measure_count_once();
    void a_hard_link_is_one_file();
    void a_duplicate_copy_that_is_a_temporary_file_counts_once();
    void the_confirmation_lists_each_category_and_what_is_permanent();
    void the_completion_box_says_what_went_and_what_stayed();
    void rows_of_another_drive_say_where_they_lie();
};

namespace {

const std::string kLocal = "C:\\Users\\me\\AppData\\Local";

// Eight files of 1 MiB that five categories measure as thirteen: the
// user's temporary folder is also the software caches', INetCache the
// system caches' and CrashDumps the memory dumps'.
void plant_shared_files(Fixture& f)
{
    // The software caches measure the three files here and the two below. The rows therefore hold
    // temp 3, prefetch 3, system caches 1, software caches 5 and memory dumps 1, which adds up to
    // 13.
    for (const char* name : {"a.tmp", "b.tmp", "c.tmp"})
        f.file(kLocal + "\\Temp\\" + name, MiB);
    f.file(kLocal + "\\Microsoft\\Windows\\INetCache\\IE\\x.htm", MiB);
    f.file(kLocal + "\\CrashDumps\\app.dmp", MiB);
    for (const char* name : {"A.pf", "B.pf", "C.pf"})
        f.file(std::string("C:\\Windows\\Prefetch\\") + name, MiB);
}

// A second name for an existing file; the error, or an empty text.
std::string hard_link(Fixture& f, const std::string& existing, const std::string& name)
{
    std::error_code ec;
    // The error_code overload reports failure without throwing, so the caller can show the message
    // in its own check. The folder of the new name must already exist.
    std::filesystem::create_hard_link(f.tree.native(Fixture::relative(existing)), f.tree.native(Fixture::relative(name)),
                                      ec);
    return ec ? ec.message() : std::string();
}

// Asks the window's own cleaner for the name, so the expected rows follow whatever the category is
// called there.
QString name_of(MainWindow& w, const std::string& key)
{
    return QString::fromStdString(w.cleaner.get_category_name(key));
}

}  // namespace

// Takes the shared files through scan, ticks, review and clean. The header, the confirmation and
// the log must agree on the total at each stage, although the rows overlap.
void HonestCleanFiguresTest::files_that_several_categories_measure_count_once()
{
    Fixture f;
    plant_shared_files(f);
    MainWindow& w = f.w();
    f.show_clean_page();
    const std::vector<std::string> keys = {"temp", "prefetch", "system_cache", "software_cache", "memory_dumps"};
    f.tick_only(keys);
    QVERIFY(f.scan_and_wait());

    // Each row keeps its own figure...
    const QStringList items = item_texts(w.result_list);
    QVERIFY2(items.contains(name_of(w, "software_cache") + QStringLiteral(": 5.00 MB (5 个文件)")),
             qPrintable(items.join('\n')));
    QVERIFY(items.contains(name_of(w, "temp") + QStringLiteral(": 3.00 MB (3 个文件)")));
    // ...and every total counts each file once: 8, not 13.
    QCOMPARE(items.last(), QStringLiteral("总计: 8.00 MB (8 个文件)"));
    QCOMPARE(w.total_size_label->text(), QStringLiteral("可清理: 8.00 MB"));
    QCOMPARE(w.file_count_label->text(), QStringLiteral("文件数: 8"));
    QCOMPARE(w.status_label->text(), QStringLiteral("扫描完成，发现 8.00 MB 可清理空间"));
    QCOMPARE(f.toast_text(), QStringLiteral("扫描完成! 发现可清理 8.00 MB"));
    QVERIFY(w.terminal_log->toPlainText().contains(QStringLiteral("[系统] 扫描完成! 总计: 8 个文件，8.00 MB")));

    // The header follows the ticks: a file still counts while any ticked
    // category removes it.
    w.checkbox("software_cache")->setChecked(false);
    // Nothing drops out: temp still covers its three files, and the system caches and memory dumps
    // still cover the other two.
    QCOMPARE(w.total_size_label->text(), QStringLiteral("可清理: 8.00 MB"));
    w.checkbox("temp")->setChecked(false);
    // Now no ticked category removes the three files in Temp, so 8 - 3 = 5: three in Prefetch, one
    // in INetCache and one dump.
    QCOMPARE(w.total_size_label->text(), QStringLiteral("可清理: 5.00 MB"));
    QCOMPARE(w.file_count_label->text(), QStringLiteral("文件数: 5"));
    // Both go back on so that two ticked categories want b.tmp when the review unticks it.
    w.checkbox("temp")->setChecked(true);
    w.checkbox("software_cache")->setChecked(true);

    // A file unticked in one review is kept from every category that would remove it.
    review(f, "temp", [](ReviewDialog& dialog) {
        untick(dialog, kLocal + "\\Temp\\b.tmp");
        dialog.accept();
    });
    // Had the review kept b.tmp from temp alone, the software caches would still remove it and the
    // total would stay at 8.
    QCOMPARE(w.total_size_label->text(), QStringLiteral("可清理: 7.00 MB"));
    QCOMPARE(w.file_count_label->text(), QStringLiteral("文件数: 7"));

    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    // The clean works on its own thread, so the label is polled while events keep running.
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    // Still five categories, because a review takes out files and leaves the ticks alone.
    QCOMPARE(f.boxes.seen.first().text, QStringLiteral("确定要清理选中的 5 个项目吗？\n预计可释放 7.00 MB 空间。"));
    // What went is what was promised.
    QVERIFY(w.terminal_log->toPlainText().contains(QStringLiteral("[系统] 清理完成! 总计清理 7 个文件，释放 7.00 MB")));
    QVERIFY(f.exists(kLocal + "\\Temp\\b.tmp"));
}

// Temp and Downloads reach the same 4 MiB file by different paths, so the total has to go by the
// file itself and not by its path.
void HonestCleanFiguresTest::a_hard_link_is_one_file()
{
    Fixture f;
    f.file(kLocal + "\\Temp\\setup.exe", 4 * MiB);
    f.file("C:\\Users\\me\\Downloads\\old.zip", MiB, 90LL * 86400);
    // The same file under a second name, old enough for the downloads rule.
    const std::string linked = hard_link(f, kLocal + "\\Temp\\setup.exe", "C:\\Users\\me\\Downloads\\setup.exe");
    QVERIFY2(linked.empty(), linked.c_str());
    // The time belongs to the file and not to one of its names, so this ages the name in Temp as
    // well.
    f.tree.set_mtime_ns("C/Users/me/Downloads/setup.exe", now_ns() - 90LL * 86400 * 1000000000LL);
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"temp", "downloads"});
    QVERIFY(f.scan_and_wait());
    const QStringList items = item_texts(w.result_list);
    // The downloads row is the link's 4 MB plus 1 MB for old.zip. Temp shows the same 4 MB again,
    // so adding the rows would give 9 MB in three files instead of 5 MB in two.
    QVERIFY2(items.contains(name_of(w, "downloads") + QStringLiteral(": 5.00 MB (2 个文件)")),
             qPrintable(items.join('\n')));
    QCOMPARE(items.last(), QStringLiteral("总计: 5.00 MB (2 个文件)"));
    QCOMPARE(w.total_size_label->text(), QStringLiteral("可清理: 5.00 MB"));
}

void HonestCleanFiguresTest::a_duplicate_copy_that_is_a_temporary_file_counts_once()
{
    Fixture f;
    // A temporary file that is also in Documents under a second name, and an
    // older copy of it in Pictures: the copy kept is that one, and the one
    // that would go is the temporary file itself.
    f.file(kLocal + "\\Temp\\setup.exe", 4 * MiB);
    f.file("C:\\Users\\me\\Pictures\\setup.exe", 4 * MiB, 90LL * 86400);
    // Nothing is planted in Documents, and making a hard link does not create the folder it goes
    // into.
    f.tree.make_dir("C/Users/me/Documents");
    const std::string linked = hard_link(f, kLocal + "\\Temp\\setup.exe", "C:\\Users\\me\\Documents\\setup.exe");
    QVERIFY2(linked.empty(), linked.c_str());
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"temp", "duplicate_files"});
    QVERIFY(f.scan_and_wait());
    const QStringList items = item_texts(w.result_list);
    // Three paths lead to only two separate files, so one copy is spare and the row says 1 file,
    // not 2.
    QVERIFY2(items.contains(name_of(w, "duplicate_files") + QStringLiteral(": 4.00 MB (1 个文件)")),
             qPrintable(items.join('\n')));
    // The spare copy is the very file that temp counts, so the total stays at 4 MB where adding
    // the rows would give 8.
    QCOMPARE(items.last(), QStringLiteral("总计: 4.00 MB (1 个文件)"));
    QVERIFY(w.terminal_log->toPlainText().contains(QStringLiteral("[系统] 扫描完成! 总计: 1 个文件，4.00 MB")));
}

// Checks the detail text line by line, then that answering No removes nothing.
void HonestCleanFiguresTest::the_confirmation_lists_each_category_and_what_is_permanent()
{
    Fixture f;
    plant_shared_files(f);
    f.platform.recycle_bin_items = std::vector<RecycleBinItem>{{"C:\\$Recycle.Bin\\$R1", 2 * MiB}};
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"temp", "prefetch", "recycle_bin", "software_cache"});
    QVERIFY(f.scan_and_wait());
    f.click(w.clean_btn);  // answered No
    // A single box shows that the No ended it there: no completion box followed.
    QCOMPARE(f.boxes.seen.size(), 1);
    // The question stands as it was, with the estimate of each file once.
    QCOMPARE(f.boxes.seen[0].text,
             QStringLiteral("确定要清理选中的 4 个项目吗？\n预计可释放 10.00 MB 空间。\n包含回收站清理。"));
    const QStringList details = f.boxes.seen[0].details.split('\n');
    // The rows come to 13 MB and 12 items, but temp's three files are also among the software
    // caches' five. Counted once, that is 5 + 3 + 2 = 10 MB and 5 + 3 + 1 = 9 items. The recycle
    // bin has a closing line of its own and so is missing from the list of categories that bypass
    // it.
    const QStringList expected = {
        name_of(w, "temp") + QStringLiteral(": 3.00 MB (3 个文件)"),
        name_of(w, "prefetch") + QStringLiteral(": 3.00 MB (3 个文件)"),
        name_of(w, "recycle_bin") + QStringLiteral(": 2.00 MB (1 个项目)"),
        name_of(w, "software_cache") + QStringLiteral(": 5.00 MB (5 个文件)"),
        QStringLiteral("同一文件属于多个项目时只计一次，合计 10.00 MB (9 个)"),
        QString(),
        QStringLiteral("永久删除，不经过回收站: ") + name_of(w, "temp") + QStringLiteral("、") + name_of(w, "prefetch") +
            QStringLiteral("、") + name_of(w, "software_cache"),
        QStringLiteral("回收站中的项目将被永久删除，无法还原。"),
    };
    QCOMPARE(details, expected);
    QVERIFY(f.exists(kLocal + "\\Temp\\a.tmp"));
}

// One clean with three outcomes, each of which needs its own line in the details: a file deleted,
// a folder deleted and a file that could not be removed.
void HonestCleanFiguresTest::the_completion_box_says_what_went_and_what_stayed()
{
    Fixture f;
    f.file(kLocal + "\\Temp\\a.tmp", 2 * MiB);
    f.file(kLocal + "\\Temp\\locked.tmp", MiB);
    f.tree.make_dir("C/Users/me/Projects/empty");
    f.file("C:\\Users\\me\\Projects\\notes.txt");  // keeps its folder
    // The scan still finds this file; only its removal fails. Of the 3 MB in Temp, 2 MB are
    // reported as deleted and the rest as one failure.
    f.platform.removal_refused.insert(kLocal + "\\Temp\\locked.tmp");
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"temp", "empty_folders"});
    QVERIFY(f.scan_and_wait());
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    const auto done = f.boxes.seen.last();
    QCOMPARE(done.title, QStringLiteral("完成"));
    QCOMPARE(done.text, QStringLiteral("清理完成！磁盘空间已释放。"));
    // The refused file adds to the failures only, not to the deleted count or size. Title and text
    // stay the same as for a clean without failures.
    QCOMPARE(done.details, QStringLiteral("已删除 1 个文件，共 2.00 MB。\n已删除 1 个空文件夹。\n"
                                          "失败 1 个：这些文件未能删除，详见日志。"));
    QVERIFY(f.exists(kLocal + "\\Temp\\locked.tmp"));
    QVERIFY(!f.exists(kLocal + "\\Temp\\a.tmp"));
}

// Scans the same two categories for C: and then for D:, since a location is added only when a
// row's files lie outside the chosen drive.
void HonestCleanFiguresTest::rows_of_another_drive_say_where_they_lie()
{
    Fixture f([](Fixture& fx) { fx.map_d(); });
    f.file("D:\\Temp\\render.bin", MiB);
    f.file(kLocal + "\\Temp\\a.tmp", MiB);
    f.file("C:\\Users\\me\\Downloads\\old.zip", MiB, 90LL * 86400);
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"temp", "downloads"});
    QVERIFY(f.scan_and_wait());
    // On C:, the drive chosen, nothing to add.
    QStringList items = item_texts(w.result_list);
    // The row must match in full, so a location added after the count would fail here.
    QVERIFY2(items.contains(name_of(w, "downloads") + QStringLiteral(": 1.00 MB (1 个文件)")),
             qPrintable(items.join('\n')));

    // The entry is found by its drive root, not by its position in the list. The ticks stay as
    // they are, but the figures belong to C: until the next scan.
    w.drive_combo->setCurrentIndex(w.drive_combo->findData(QStringLiteral("D:\\")));
    QVERIFY(f.scan_and_wait());
    items = item_texts(w.result_list);
    // D:\Temp and the user's TEMP on C:; the downloads on the profile's drive.
    QVERIFY2(items.contains(name_of(w, "temp") + QStringLiteral(": 2.00 MB (2 个文件) (位于 C:\\、D:\\)")),
             qPrintable(items.join('\n')));
    QVERIFY(items.contains(name_of(w, "downloads") + QStringLiteral(": 1.00 MB (1 个文件) (位于 C:\\)")));
}

// Four categories are ticked but only three can be cleaned. The test asks once and is answered No,
// then cleans for real and compares the promise with what went.
void HonestCleanFiguresTest::report_only_rows_are_marked_and_left_out_of_the_estimate()
{
    Fixture f;
    f.file("C:\\Windows\\Prefetch\\A.pf", 2 * MiB);
    f.file("C:\\Users\\me\\AppData\\Local\\CrashDumps\\app.dmp", 3 * MiB);
    f.file("C:\\Users\\me\\Documents\\movie.mkv", 400 * MiB);
    // Projects holds nothing but this folder, so it becomes empty in its turn and the log below
    // counts two folders.
    f.tree.make_dir("C/Users/me/Projects/empty");
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"prefetch", "large_files", "empty_folders", "memory_dumps"});
    QVERIFY(f.scan_and_wait());

    const QStringList items = item_texts(w.result_list);
    QVERIFY2(items.contains(QStringLiteral("📊 大型文件扫描: 400.00 MB (1 个文件) (仅报告)")), qPrintable(items.join('\n')));
    QVERIFY(items.contains(QStringLiteral("⚡ 预读取文件: 2.00 MB (1 个文件)")));
    QVERIFY(items.contains(QStringLiteral("\U0001F4BE 内存转储文件: 3.00 MB (1 个文件)")));

    // The question counts what the cleans can remove: prefetch and the
    // dumps; the empty folders free 0 MB; the large file never goes.
    f.click(w.clean_btn);
    // No answer is queued yet, so this first click only shows the question and leaves the files
    // for the second one.
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].title, QString("确认清理"));
    // The 5 MB are 2 for prefetch and 3 for the dump. Empty folders count as a category without
    // adding bytes, while the 400 MB film adds to neither figure.
    QCOMPARE(f.boxes.seen[0].text, QStringLiteral("确定要清理选中的 3 个项目吗？\n预计可释放 5.00 MB 空间。"));

    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QVERIFY(!f.exists("C:\\Windows\\Prefetch\\A.pf"));
    QVERIFY(!f.exists("C:\\Users\\me\\AppData\\Local\\CrashDumps\\app.dmp"));
    QVERIFY(!f.exists("C:\\Users\\me\\Projects\\empty"));
    // Large files are reported but not removed, even when their category is ticked and the clean
    // is confirmed.
    QVERIFY(f.exists("C:\\Users\\me\\Documents\\movie.mkv"));
    // The log's total is what went.
    QVERIFY(w.terminal_log->toPlainText().contains(
        QStringLiteral("[系统] 清理完成! 总计清理 2 个文件，释放 5.00 MB，删除 2 个空文件夹")));
    QCOMPARE(f.toast_text(), QString("清理完成! C:\\ 盘空间已释放"));
    QCOMPARE(f.toast_icon(), kSuccessIcon);
}

// Runs two cleans in one window: the first has to skip Chrome and warn, the second has to end
// without any trace of that warning.
void HonestCleanFiguresTest::a_clean_that_left_a_running_browser_warns()
{
    Fixture f;
    f.file("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_0", 3 * MiB);
    f.file("C:\\Users\\me\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache\\data_1", 1 * MiB);
    // Only Chrome counts as running. The Edge cache is there to show that one open browser does
    // not hold back the others.
    f.platform.running = {"chrome.exe"};
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"browser_cache"});
    QVERIFY(f.scan_and_wait());
    // Measured all the same.
    QVERIFY(item_texts(w.result_list).contains(QStringLiteral("🌐 浏览器缓存: 4.00 MB (2 个文件)")));

    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QCOMPARE(f.toast_text(), QStringLiteral("清理完成，但 Chrome 正在运行，其缓存未清理，请关闭后再试"));
    QCOMPARE(f.toast_icon(), kWarningIcon);
    // The warning goes to the toast and the log; the box keeps its usual text.
    QCOMPARE(f.boxes.seen.last().text, QStringLiteral("清理完成！磁盘空间已释放。"));
    QVERIFY(w.terminal_log->toPlainText().contains(QStringLiteral("[跳过] Chrome 正在运行，请关闭后再清理其缓存")));
    QVERIFY(f.exists("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_0"));
    QVERIFY(!f.exists("C:\\Users\\me\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache"));

    // The next clean, with nothing running, ends as usual.
    f.platform.running.clear();
    // A new scan is needed for fresh results. It also replaces the finished status of the first
    // clean, so the wait below can only be met by the second one.
    QVERIFY(f.scan_and_wait());
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(f.toast_text(), QString("清理完成! C:\\ 盘空间已释放"), kWorkerTimeout);
    QCOMPARE(f.toast_icon(), kSuccessIcon);
    // With Chrome closed its cache folder goes as a whole, as the one of Edge did before.
    QVERIFY(!f.exists("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache"));
}

QTEST_MAIN(HonestCleanFiguresTest)
#include "HonestCleanFiguresTest.moc"
