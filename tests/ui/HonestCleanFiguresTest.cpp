// What the clean page promises before a clean and says after it.
#include "AnimatedButton.h"
#include "CleanPageFixture.h"

#include <QListWidget>
#include <QTextEdit>

using namespace clean_page_testing;

namespace {

// Texts come back in list order, so a test can look for a whole row with contains() without
// knowing its position; an empty list gives an empty result.
QStringList item_texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

}  // namespace

class HonestCleanFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void report_only_rows_are_marked_and_left_out_of_the_estimate();
    void a_clean_that_left_a_running_browser_warns();
};

void HonestCleanFiguresTest::report_only_rows_are_marked_and_left_out_of_the_estimate()
{
    Fixture f;
    // One find for each row ticked below: 2 MB, 3 MB and 400 MB of files, and a folder with
    // nothing in it.
    f.file("C:\\Windows\\Prefetch\\A.pf", 2 * MiB);
    f.file("C:\\Users\\me\\AppData\\Local\\CrashDumps\\app.dmp", 3 * MiB);
    f.file("C:\\Users\\me\\Documents\\movie.mkv", 400 * MiB);
    f.tree.make_dir("C/Users/me/Projects/empty");
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"prefetch", "large_files", "empty_folders", "memory_dumps"});
    QVERIFY(f.scan_and_wait());

    const QStringList items = item_texts(w.result_list);
    // Rows must match to the last character, so the two plain rows below also prove that they lack
    // the report-only suffix. A failure here prints the whole list.
    QVERIFY2(items.contains(QStringLiteral("📊 大型文件扫描: 400.00 MB (1 个文件) (仅报告)")), qPrintable(items.join('\n')));
    QVERIFY(items.contains(QStringLiteral("⚡ 预读取文件: 2.00 MB (1 个文件)")));
    QVERIFY(items.contains(QStringLiteral("\U0001F4BE 内存转储文件: 3.00 MB (1 个文件)")));

    // The question counts what the cleans can remove: prefetch and the
    // dumps; the empty folders free 0 MB; the large file never goes.
    f.click(w.clean_btn);
    // The box is already recorded when click() returns, so no wait is needed. Of 4 ticked rows 3
    // count, and 2 + 3 + 0 MB gives 5.00 MB.
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].title, QString("确认清理"));
    QCOMPARE(f.boxes.seen[0].text, QStringLiteral("确定要清理选中的 3 个项目吗？\n预计可释放 5.00 MB 空间。"));

    // Queue the answer before the click, because the question is put while the click is being
    // handled.
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    // The clean goes on after click() returns, so the files may be checked only once the final
    // status shows.
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QVERIFY(!f.exists("C:\\Windows\\Prefetch\\A.pf"));
    QVERIFY(!f.exists("C:\\Users\\me\\AppData\\Local\\CrashDumps\\app.dmp"));
    QVERIFY(!f.exists("C:\\Users\\me\\Projects\\empty"));
    QVERIFY(f.exists("C:\\Users\\me\\Documents\\movie.mkv"));
    // The log's total is what went.
    QVERIFY(w.terminal_log->toPlainText().contains(
        QStringLiteral("[系统] 清理完成! 总计清理 2 个文件，释放 5.00 MB，删除 2 个空文件夹")));
    QCOMPARE(f.toast_text(), QString("清理完成! C:\\ 盘空间已释放"));
    QCOMPARE(f.toast_icon(), kSuccessIcon);
}

void HonestCleanFiguresTest::a_clean_that_left_a_running_browser_warns()
{
    Fixture f;
    // 3 MB and 1 MB make the 4.00 MB of the single browser row. With just chrome.exe running, that
    // row holds one browser to skip and one to clean.
    f.file("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_0", 3 * MiB);
    f.file("C:\\Users\\me\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache\\data_1", 1 * MiB);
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
    // The question is also in the list of seen boxes, so the closing message is taken from the
    // end.
    QCOMPARE(f.boxes.seen.last().text, QStringLiteral("清理完成！磁盘空间已释放。"));
    QVERIFY(w.terminal_log->toPlainText().contains(QStringLiteral("[跳过] Chrome 正在运行，请关闭后再清理其缓存")));
    QVERIFY(f.exists("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache\\data_0"));
    // For the browser that was cleaned the Cache folder itself is gone, not just the file in it.
    QVERIFY(!f.exists("C:\\Users\\me\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Cache"));

    // The next clean, with nothing running, ends as usual.
    f.platform.running.clear();
    QVERIFY(f.scan_and_wait());
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    // The status text is the same after both cleans; the toast differs, so it is what tells the
    // second ending from the first.
    QTRY_COMPARE_WITH_TIMEOUT(f.toast_text(), QString("清理完成! C:\\ 盘空间已释放"), kWorkerTimeout);
    QCOMPARE(f.toast_icon(), kSuccessIcon);
    QVERIFY(!f.exists("C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Cache"));
}

QTEST_MAIN(HonestCleanFiguresTest)
#include "HonestCleanFiguresTest.moc"
