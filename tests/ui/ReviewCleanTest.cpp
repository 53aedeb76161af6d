// From a result row to the clean: what the user unticks in a category's
// list stays on the disk, everything else goes and is named in the journal.
#include "CleanPageFixture.h"
#include "ReviewHelpers.h"
#include "ReviewDialog.h"
#include "ReviewRowDelegate.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

#include <filesystem>

using namespace clean_page_testing;
using namespace review_helpers;

namespace {

// The fake disk, the lookups in the review list and the expected log lines all build their paths
// from this one string, so their spelling agrees.
const std::string kTemp = "C:\\Users\\me\\AppData\\Local\\Temp";

}  // namespace

// The tests drive the clean page by clicks and keys: put files on the fake disk, scan, open a
// category's review, then clean or look at the row. Code for the dialog goes in a callback that is
// handed over before the dialog opens; it must also end the dialog, by accepting or rejecting it.
class ReviewCleanTest : public QObject {
    Q_OBJECT
private slots:
    void unticked_items_survive_the_clean_and_the_rest_is_journaled();
    void the_recycle_bin_row_shows_its_items_without_ticks_to_change();
    void open_folder_shows_the_current_item_or_says_why_not();
    void a_new_scan_starts_with_everything_ticked();
    void escape_drops_only_what_changed_since_the_list_opened();
    void a_file_kept_in_one_review_is_kept_by_every_category();
    void a_kept_item_gone_since_the_scan_is_said_in_the_log();
};

void ReviewCleanTest::unticked_items_survive_the_clean_and_the_rest_is_journaled()
{
    // Gives the program a folder inside the test's tree before the window is built; the journal is
    // read from there at the end.
    Fixture f([](Fixture& fx) {
        fx.tree.make_dir("program");
        fx.platform.program_folder = fx.tree.native("program").u8string();
    });
    // Five files, 1 + 2 + 3 + 1 + 1 = 8 MiB. keep.tmp and the folder Keep differ by little on
    // purpose: the filter below must tell them apart.
    f.file(kTemp + "\\a.tmp", 1 * MiB);
    f.file(kTemp + "\\keep.tmp", 2 * MiB);
    f.file(kTemp + "\\Keep\\x.tmp", 3 * MiB);
    f.file(kTemp + "\\Keep\\deep\\y.tmp", 1 * MiB);
    f.file(kTemp + "\\other\\z.tmp", 1 * MiB);
    MainWindow& w = f.w();
    QVERIFY(scan_only(f, "temp"));

    QListWidgetItem* row = row_of(w.result_list, "temp");
    QVERIFY(row);
    const QString scanned_text = row->text();
    QVERIFY2(scanned_text.endsWith(QStringLiteral("8.00 MB (5 个文件)")), qPrintable(scanned_text));

    // Untick one file, and a whole folder through the filter and "全不选".
    when_review_opens([](ReviewDialog& dialog) {
        ReviewItemModel& model = *dialog.model();
        QCOMPARE(model.rowCount(), 5);
        const int keep = row_with_path(model, QString::fromStdString(kTemp + "\\keep.tmp"));
        QVERIFY(keep >= 0);
        // Ticks are changed through the model's check state on the name column, the same role a
        // checkbox in the view uses.
        model.setData(model.index(keep, ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole);
        // The closing backslash limits the match to what lies inside the folder, so keep.tmp drops
        // out. Lower case finds "Temp\Keep\" too, as the filter ignores case.
        dialog.filter_edit()->setText(QStringLiteral("temp\\keep\\"));
        QCOMPARE(model.rowCount(), 2);
        // Acts on the two filtered rows only. a.tmp and other\z.tmp are out of sight and stay
        // ticked.
        QTest::mouseClick(dialog.select_none_button(), Qt::LeftButton);
        // The summary covers the whole list and not just the rows the filter shows: 1 + 1 MiB are
        // still ticked.
        QCOMPARE(dialog.summary_label()->text(), QStringLiteral("已勾选 2 个文件，共 2.00 MB"));
        dialog.findChild<QPushButton*>("review_accept")->click();
    });
    // The button is drawn by the row's delegate and is no widget of its own, so its place is
    // worked out from the row's rectangle and the click goes to the list's viewport.
    const QRect button = ReviewRowDelegate::button_rect(w.result_list->visualItemRect(row));
    QTest::mouseClick(w.result_list->viewport(), Qt::LeftButton, {}, button.center());
    // Three kept items: keep.tmp from its own tick and two files from the folder. The scanned size
    // in front of the suffix stays as it was.
    QCOMPARE(row->text(), scanned_text + QStringLiteral(" (保留 3 项)"));

    // The question counts what is still ticked; the first answer is No.
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].text, QStringLiteral("确定要清理选中的 1 个项目吗？\n预计可释放 2.00 MB 空间。"));
    // Declining the question must leave even a ticked file in place.
    QVERIFY(f.exists(kTemp + "\\a.tmp"));

    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    // The clean is not over when the click returns, so the test waits for the closing status
    // before it looks at the disk.
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    for (const char* kept : {"\\keep.tmp", "\\Keep\\x.tmp", "\\Keep\\deep\\y.tmp"})
        QVERIFY2(f.exists(kTemp + kept), kept);
    for (const char* gone : {"\\a.tmp", "\\other\\z.tmp"})
        QVERIFY2(!f.exists(kTemp + gone), gone);

    QFile journal(QString::fromStdString(f.tree.native("program/cleaner.log").u8string()));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(journal.readAll());
    // The journal gives the size in bytes: 1048576 is the 1 MiB of a.tmp.
    QVERIFY2(log.contains(QStringLiteral("[删除] 文件 1048576 字节 | ") + QString::fromStdString(kTemp + "\\a.tmp")),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("[删除] 文件 1048576 字节 | ") + QString::fromStdString(kTemp + "\\other\\z.tmp")));
    // Two searches, as the kept file and the kept folder are spelled differently; neither may be
    // named in the journal.
    QVERIFY2(!log.contains(QStringLiteral("keep.tmp")) && !log.contains(QStringLiteral("\\Keep")), qPrintable(log));

    // The choices belonged to that scan: the next one starts all ticked.
    f.file(kTemp + "\\b.tmp", 1 * MiB);
    QVERIFY(f.scan_and_wait());
    QVERIFY(row_of(w.result_list, "temp"));
    // The three kept files, 2 + 3 + 1 MiB, are found again and the new b.tmp adds 1, which makes 7
    // MiB in 4 files. endsWith also rules out a left-over "保留" suffix.
    QVERIFY2(row_of(w.result_list, "temp")->text().endsWith(QStringLiteral("7.00 MB (4 个文件)")),
             qPrintable(row_of(w.result_list, "temp")->text()));
    // Emptied so that entry 0 below is the new question and not one from the first clean.
    f.boxes.seen.clear();
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].text, QStringLiteral("确定要清理选中的 1 个项目吗？\n预计可释放 7.00 MB 空间。"));
}

void ReviewCleanTest::the_recycle_bin_row_shows_its_items_without_ticks_to_change()
{
    Fixture f([](Fixture& fx) {
        fx.platform.recycle_bin_items = std::vector<RecycleBinItem>{
            RecycleBinItem{"C:\\$Recycle.Bin\\S-1\\$RAB12.txt", 4 * MiB},
        };
    });
    MainWindow& w = f.w();
    QVERIFY(scan_only(f, "recycle_bin"));
    QListWidgetItem* row = row_of(w.result_list, "recycle_bin");
    QVERIFY(row);
    // Both parts are checked before the item list is dereferenced on the next line.
    QVERIFY(w.scan_results.find("recycle_bin") && w.scan_results.find("recycle_bin")->items);
    QCOMPARE(w.scan_results.find("recycle_bin")->items->size(), std::size_t{1});

    // The checks in the callback would pass unnoticed if it never ran, so this flag proves that
    // the dialog opened, and at which click.
    bool seen = false;
    when_review_opens([&seen](ReviewDialog& dialog) {
        seen = true;
        ReviewItemModel& model = *dialog.model();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, ReviewItemModel::kName).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The row is ticked, and setData must refuse to change that by returning false: the bin's
        // items are listed for reading only.
        QVERIFY(!model.setData(model.index(0, ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole));
        dialog.reject();
    });
    // A double-click on the row opens it too.
    const QRect rect = w.result_list->visualItemRect(row);
    // As the system delivers one: a press and release, then the double-click.
    const QPoint on_text = rect.topLeft() + QPoint(20, rect.height() / 2);
    QTest::mouseClick(w.result_list->viewport(), Qt::LeftButton, {}, on_text);
    QVERIFY(!seen);  // a single click only selects the row
    QTest::mouseDClick(w.result_list->viewport(), Qt::LeftButton, {}, on_text);
    QVERIFY(seen);
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    // The size is that of the one item, and a closing line tells the user that the recycle bin is
    // included.
    QCOMPARE(f.boxes.seen[0].text,
             QStringLiteral("确定要清理选中的 1 个项目吗？\n预计可释放 4.00 MB 空间。\n包含回收站清理。"));
}

void ReviewCleanTest::open_folder_shows_the_current_item_or_says_why_not()
{
    Fixture f;
    f.file(kTemp + "\\a.tmp", 1 * MiB);
    f.file(kTemp + "\\sub\\b.tmp", 1 * MiB);
    MainWindow& w = f.w();
    QVERIFY(scan_only(f, "temp"));
    QListWidgetItem* row = row_of(w.result_list, "temp");
    QVERIFY(row);

    // Only registers the steps; they run when the Enter key further down opens the dialog.
    when_review_opens([&f](ReviewDialog& dialog) {
        // Nothing chosen yet: nothing to show.
        QVERIFY(!dialog.open_folder_button()->isEnabled());
        const int b = row_with_path(*dialog.model(), QString::fromStdString(kTemp + "\\sub\\b.tmp"));
        // Sets the current cell in the size column, since the button goes by the current row and
        // any of its cells will do.
        dialog.view()->setCurrentIndex(dialog.model()->index(b, ReviewItemModel::kSize));
        QTest::mouseClick(dialog.open_folder_button(), Qt::LeftButton);
        // The platform is asked to show the file itself, not just its folder, and success brings
        // up no message.
        QCOMPARE(f.platform.shown_paths(), std::vector<std::string>{kTemp + "\\sub\\b.tmp"});
        QVERIFY(f.boxes.seen.isEmpty());

        f.platform.show_in_folder_fails = true;
        QTest::mouseClick(dialog.open_folder_button(), Qt::LeftButton);
        // Waits for the box, which need not be there yet when the click returns.
        QTRY_COMPARE(f.boxes.seen.size(), 1);
        QCOMPARE(f.boxes.seen[0].title, QStringLiteral("提示"));
        // In the user's words, with the folder as Windows names it; not the system's English.
        const QString folder = QString::fromStdString(kTemp + "\\sub");
        QCOMPARE(f.boxes.seen[0].text, QStringLiteral("无法打开所在文件夹 ") + folder +
                                           QStringLiteral("：系统中没有可以打开它的程序，或该程序无法启动（错误代码 2）。"));
        // A folder that went since the scan is said to be gone.
        f.platform.show_in_folder_fails = false;
        // With the failure switched off again, the missing folder is the only thing left that can
        // go wrong, so the second message must come from that.
        std::filesystem::remove_all(f.tree.native(Fixture::relative(kTemp + "\\sub")));
        QTest::mouseClick(dialog.open_folder_button(), Qt::LeftButton);
        QTRY_COMPARE(f.boxes.seen.size(), 2);
        QCOMPARE(f.boxes.seen[1].text, QStringLiteral("无法打开所在文件夹 ") + folder + QStringLiteral("：它已不存在。"));
        dialog.reject();
    });
    // Enter on the current row opens it, as a double-click does.
    w.result_list->setCurrentItem(row);
    w.result_list->setFocus();
    QTest::keyClick(w.result_list, Qt::Key_Return);
    // Still the one success: neither the failed attempt nor the one on the missing folder was
    // recorded as shown.
    QCOMPARE(f.platform.shown_paths().size(), std::size_t{1});
}

// The choices belong to the scan they were made on: the next scan's lists
// start all ticked, and its clean is asked about all of it.
void ReviewCleanTest::a_new_scan_starts_with_everything_ticked()
{
    Fixture f;
    f.file(kTemp + "\\a.tmp", 1 * MiB);
    f.file(kTemp + "\\b.tmp", 2 * MiB);
    MainWindow& w = f.w();
    QVERIFY(scan_only(f, "temp"));
    when_review_opens([](ReviewDialog& dialog) {
        // No filter is set, so the rows shown are the whole list and both files lose their tick.
        dialog.model()->set_shown_ticked(false);
        dialog.findChild<QPushButton*>("review_accept")->click();
    });
    QListWidgetItem* row = row_of(w.result_list, "temp");
    QVERIFY(row);
    QTest::mouseClick(w.result_list->viewport(), Qt::LeftButton, {},
                      ReviewRowDelegate::button_rect(w.result_list->visualItemRect(row)).center());
    QVERIFY(row->text().endsWith(QStringLiteral(" (保留 2 项)")));

    QVERIFY(f.scan_and_wait());
    // Looked up again, because the earlier pointer belongs to the rows of the scan before.
    row = row_of(w.result_list, "temp");
    QVERIFY(row);
    // 1 + 2 MiB with both files counted, and nothing after the count: the "保留 2 项" of the first
    // scan is gone.
    QVERIFY2(row->text().endsWith(QStringLiteral("3.00 MB (2 个文件)")), qPrintable(row->text()));
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].text, QStringLiteral("确定要清理选中的 1 个项目吗？\n预计可释放 3.00 MB 空间。"));
}

// "取消" and Escape take back only what changed since the list was opened:
// what an earlier visit unticked and accepted stays unticked. Enter accepts.
void ReviewCleanTest::escape_drops_only_what_changed_since_the_list_opened()
{
    Fixture f;
    f.file(kTemp + "\\a.tmp", 1 * MiB);
    f.file(kTemp + "\\b.tmp", 1 * MiB);
    f.file(kTemp + "\\c.tmp", 1 * MiB);
    MainWindow& w = f.w();
    QVERIFY(scan_only(f, "temp"));
    const QString scanned_text = row_of(w.result_list, "temp")->text();

    review(f, "temp", [](ReviewDialog& dialog) {
        untick(dialog, kTemp + "\\a.tmp");
        // Enter in the list accepts the dialog, so a.tmp stays unticked from here on.
        QTest::keyClick(dialog.view(), Qt::Key_Return);
    });
    QCOMPARE(row_of(w.result_list, "temp")->text(), scanned_text + QStringLiteral(" (保留 1 项)"));

    review(f, "temp", [](ReviewDialog& dialog) {
        untick(dialog, kTemp + "\\b.tmp");
        // Inside the dialog both changes count, the accepted a.tmp and the new b.tmp; it is
        // leaving by Escape that drops the second.
        QCOMPARE(dialog.ticks().unticked_paths().size(), std::size_t{2});
        QTest::keyClick(dialog.view(), Qt::Key_Escape);
    });
    QCOMPARE(row_of(w.result_list, "temp")->text(), scanned_text + QStringLiteral(" (保留 1 项)"));

    review(f, "temp", [](ReviewDialog& dialog) {
        // The list opens with the accepted choice only, which shows that Escape restored b.tmp in
        // the stored ticks and not just in the row's text.
        QCOMPARE(dialog.ticks().unticked_paths(), std::vector<std::string>{kTemp + "\\a.tmp"});
        untick(dialog, kTemp + "\\c.tmp");
        // The same withdrawal through the cancel button, this time for c.tmp.
        dialog.findChild<QPushButton*>("review_cancel")->click();
    });

    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    // The disk confirms what the rows said: only the accepted choice is kept, and both withdrawn
    // ones are cleaned.
    QVERIFY(f.exists(kTemp + "\\a.tmp"));
    QVERIFY(!f.exists(kTemp + "\\b.tmp"));
    QVERIFY(!f.exists(kTemp + "\\c.tmp"));
}

// The user's temporary folder is cleaned by two categories: a file kept in
// the review of one stays when only the other is cleaned.
void ReviewCleanTest::a_file_kept_in_one_review_is_kept_by_every_category()
{
    Fixture f;
    f.file(kTemp + "\\report.docx", 1 * MiB);
    f.file(kTemp + "\\junk.tmp", 1 * MiB);
    MainWindow& w = f.w();
    f.show_clean_page();
    // Both categories are scanned together, so both have results that cover the same folder.
    f.tick_only({"temp", "software_cache"});
    QVERIFY(f.scan_and_wait());

    review(f, "temp", [](ReviewDialog& dialog) {
        untick(dialog, kTemp + "\\report.docx");
        dialog.findChild<QPushButton*>("review_accept")->click();
    });
    // The category in which the file was kept is not cleaned at all; its choice has to hold for
    // the other one.
    f.tick_only({"software_cache"});
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QVERIFY(f.exists(kTemp + "\\report.docx"));
    // Shows that the second category really does clean this folder; without it, the survival of
    // report.docx would prove nothing.
    QVERIFY(!f.exists(kTemp + "\\junk.tmp"));
}

// A kept item that is gone by the time of the clean protects nothing: the
// log says so, by name.
void ReviewCleanTest::a_kept_item_gone_since_the_scan_is_said_in_the_log()
{
    Fixture f;
    f.file(kTemp + "\\kept.tmp", 1 * MiB);
    f.file(kTemp + "\\moved.tmp", 1 * MiB);
    MainWindow& w = f.w();
    QVERIFY(scan_only(f, "temp"));
    review(f, "temp", [](ReviewDialog& dialog) {
        untick(dialog, kTemp + "\\kept.tmp");
        untick(dialog, kTemp + "\\moved.tmp");
        dialog.findChild<QPushButton*>("review_accept")->click();
    });
    // Deleted directly on the disk after the choice was made. remove() returns false if there was
    // no such file, so the check also confirms that the path, with the drive as a folder named C,
    // was the right one.
    QVERIFY(std::filesystem::remove(f.tree.native("C\\Users\\me\\AppData\\Local\\Temp\\moved.tmp")));
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    const QString log = w.terminal_log->toPlainText();
    // The notice gives the full path, so the user can tell which item it was.
    QVERIFY2(log.contains(QStringLiteral("[系统] 保留的项目已不存在: ") + QString::fromStdString(kTemp + "\\moved.tmp")),
             qPrintable(log));
    // A kept file that is still there needs no notice, so its name must not appear anywhere in the
    // log.
    QVERIFY2(!log.contains(QStringLiteral("kept.tmp")), qPrintable(log));
    QVERIFY(f.exists(kTemp + "\\kept.tmp"));
}

QTEST_MAIN(ReviewCleanTest)
#include "ReviewCleanTest.moc"
