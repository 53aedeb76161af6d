/*
 * Follows a scan's duplicate groups through the window: the text that lists them, the dialog where
 * copies are chosen, the estimate in the clean's confirmation and the moments when all of it is
 * dropped. Made-up groups go straight to the report function, the dialog or on_scan_result, so the
 * tests need no real duplicates on the fixture drives. The state they share is the window's
 * duplicate_selection, which a scan result fills, the user's choice marks and a new scan or a
 * change of drive empties. The last two tests also run real workers, to check what happens while a
 * task is under way.
 */
#include "CleanPageFixture.h"
#include "DuplicateReport.h"
#include "DuplicatesDialog.h"
#include "ReviewHelpers.h"
#include "SizeFormat.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace clean_page_testing;

namespace {

// Size and count are taken as given and not worked out from any groups, so a caller that adds
// groups has to pass figures that fit them. The key doubles as the display name.
CategoryResult category(const std::string& key, double size_mb, qint64 count)
{
    CategoryResult r;
    r.name = QString::fromStdString(key);
    r.size_mb = size_mb;
    r.count = count;
    return r;
}

// The id goes into the folder name to keep the paths of different groups apart: group(size, 3, 0)
// gives g0\copy0 to g0\copy2. The details of each copy stay at their defaults until a test sets
// them.
DuplicateGroup group(std::uint64_t size, int copies, int id)
{
    DuplicateGroup g;
    g.size = size;
    for (int c = 0; c < copies; ++c)
        g.files.push_back(DuplicateCopy{"C:\\Users\\me\\g" + std::to_string(id) + "\\copy" + std::to_string(c), {}});
    return g;
}

}  // namespace

// The order of the slots goes from the plain text, through the dialog on its own, to the whole
// window with running workers.
class DuplicateBoxTest : public QObject {
    Q_OBJECT
private slots:
    void pieces_list_at_most_a_hundred_groups_with_the_total_of_all();
    void the_box_shows_after_a_scan_with_duplicates_and_goes_with_the_next();
    void the_dialog_chooses_copies_but_never_a_whole_group();
    void the_dialog_says_why_a_copy_is_kept_and_keeps_the_one_picked();
    void the_estimate_counts_only_the_chosen_copies();
    void the_box_and_its_choice_belong_to_their_scan();
    void a_choice_made_while_a_scan_began_is_dropped();
};

namespace {

// One group of three 2 MiB copies. One copy has to stay, so two are surplus, which gives the
// category its 4 MB and count of 2. The temp category beside it makes the result more than
// duplicates alone.
ScanResults with_duplicates()
{
    CategoryResult dups = category("duplicate_files", 4, 2);
    dups.duplicate_groups.push_back(group(2 * 1048576, 3, 1));
    ScanResults results;
    results.insert("temp", category("temp", 10, 1));
    results.insert("duplicate_files", dups);
    return results;
}

}  // namespace

void DuplicateBoxTest::pieces_list_at_most_a_hundred_groups_with_the_total_of_all()
{
    std::vector<DuplicateGroup> groups;
    // The first group differs from the rest in size and number of copies, so a total that counted
    // groups instead of surplus copies would come out wrong.
    groups.push_back(group(3 * 1048576, 3, 0));
    for (int i = 1; i < 105; ++i)
        groups.push_back(group(1048576, 2, i));
    const QStringList pieces = scan_report::duplicate_group_pieces(groups);
    // A heading, a hundred groups, then the line for the rest and the total: 103 pieces.
    QCOMPARE(pieces.size(), 1 + 100 + 2);
    QCOMPARE(pieces.first(), QString("发现的重复文件:"));
    QCOMPARE(pieces.at(1), QString("1. 每份 3.00 MB，共 3 份\n    C:\\Users\\me\\g0\\copy0\n"
                                   "    C:\\Users\\me\\g0\\copy1\n    C:\\Users\\me\\g0\\copy2"));
    // The heading takes index 0, so index 100 holds group number 100. Ids start at 0, hence g99.
    QVERIFY(pieces.at(100).startsWith("100. 每份 1.00 MB，共 2 份\n    C:\\Users\\me\\g99\\"));
    // 105 groups less the 100 listed.
    QCOMPARE(pieces.at(101), QString("... 还有 5 组未列出"));
    // 2 copies of 3 MiB and one of 1 MiB in each of the 104 others.
    QCOMPARE(pieces.last(), QString("总计: 105 组，106 个多余副本，可释放 110.00 MB"));
    // Exactly a hundred: no line for the rest.
    groups.resize(100);
    // The limit itself: with the last five groups gone, nothing is left out and the line about the
    // rest must go too.
    QVERIFY(!scan_report::duplicate_group_pieces(groups).join("\n").contains("未列出"));
}

void DuplicateBoxTest::the_box_shows_after_a_scan_with_duplicates_and_goes_with_the_next()
{
    Fixture f;
    MainWindow& w = f.w();
    // isHidden() asks for the widget's own state, so it gives an answer even when the window is
    // not on screen; isVisible() would then be false whatever the box had been told.
    QVERIFY(w.duplicates_text->isHidden());
    CategoryResult dups = category("duplicate_files", 2, 1);
    dups.duplicate_groups.push_back(group(2 * 1048576, 2, 7));
    ScanResults results;
    results.insert("temp", category("temp", 10, 1));
    results.insert("duplicate_files", dups);
    w.on_scan_result(results);
    QVERIFY(!w.duplicates_text->isHidden());
    const QStringList text = f.lines(w.duplicates_text->toPlainText());
    QCOMPARE(text.first(), QString("发现的重复文件:"));
    QVERIFY(text.contains("    C:\\Users\\me\\g7\\copy1"));
    // Two copies of 2 MiB, of which one must stay: one surplus copy, 2.00 MB.
    QCOMPARE(text.last(), QString("总计: 1 组，1 个多余副本，可释放 2.00 MB"));
    QVERIFY(w.duplicates_text->isReadOnly());

    // A result without duplicate groups leaves no box from the one before.
    ScanResults next;
    next.insert("temp", category("temp", 10, 1));
    w.on_scan_result(next);
    QVERIFY(w.duplicates_text->isHidden());
}

// Works on the dialog's model as the view does, with check states set on its rows. Groups are the
// top rows and their copies the rows below them.
void DuplicateBoxTest::the_dialog_chooses_copies_but_never_a_whole_group()
{
    DuplicateGroup g = group(100, 3, 1);
    // The times differ so that the automatic choice has one clear copy to keep, and the oldest is
    // in the middle, where neither first nor last in the list would find it.
    g.files[0].found.mtime = sorvane::FileTime::from_ns(300);
    g.files[1].found.mtime = sorvane::FileTime::from_ns(100);  // the oldest
    g.files[2].found.mtime = sorvane::FileTime::from_ns(200);
    DuplicatesDialog dialog(DuplicateSelection({g}));
    QAbstractItemModel* model = dialog.view()->model();
    const QModelIndex group_row = model->index(0, 0);
    QCOMPARE(model->rowCount(group_row), 3);
    QCOMPARE(model->data(group_row, Qt::DisplayRole).toString(), QString("每份 0.00 MB，共 3 份"));
    for (int row = 0; row < 3; ++row)  // nothing chosen at first
        QCOMPARE(model->data(model->index(row, 0, group_row), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QVERIFY(model->setData(model->index(0, 0, group_row), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model->setData(model->index(1, 0, group_row), Qt::Checked, Qt::CheckStateRole));
    // With two of three chosen, the model refuses the third and leaves its box unticked. This is
    // the rule that at least one copy of a group survives.
    QVERIFY(!model->setData(model->index(2, 0, group_row), Qt::Checked, Qt::CheckStateRole));  // the last stays
    QCOMPARE(model->data(model->index(2, 0, group_row), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model->data(group_row, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    // A group's box only reflects its copies. Ticking it would mean choosing the whole group.
    QVERIFY(!model->setData(group_row, Qt::Checked, Qt::CheckStateRole));
    // Two copies of 100 bytes round to 0.00 MB; it is the count that matters here.
    QCOMPARE(dialog.summary_label()->text(), QString("已选择 2 个副本，共 0.00 MB"));

    dialog.clear_button()->click();
    QCOMPARE(dialog.selection().chosen_count(), 0);
    dialog.auto_button()->click();
    // Copy 1 is the oldest and stays, the other two are chosen.
    QVERIFY(dialog.selection().chosen(0, 0));
    QVERIFY(!dialog.selection().chosen(0, 1));
    QVERIFY(dialog.selection().chosen(0, 2));
    QCOMPARE(model->data(model->index(0, 0, group_row), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// Age alone does not decide which copy is kept. Copy 1 is the oldest but lies where a clean would
// remove it, so it is ruled out first; of the two left, copy 2 with time 200 is older than copy 0
// with 300.
void DuplicateBoxTest::the_dialog_says_why_a_copy_is_kept_and_keeps_the_one_picked()
{
    DuplicateGroup g = group(100, 3, 1);
    g.files[0].path = "C:\\Users\\me\\Documents\\report.pdf";
    g.files[1].path = "C:\\Users\\me\\Downloads\\report.pdf";
    g.files[2].path = "C:\\Users\\me\\Pictures\\report.pdf";
    g.files[0].found.mtime = sorvane::FileTime::from_ns(300);
    g.files[1].found.mtime = sorvane::FileTime::from_ns(100);  // the oldest, but Downloads is cleaned
    g.files[2].found.mtime = sorvane::FileTime::from_ns(200);
    g.files[1].cleaned_by = "downloads";
    // The same for all three, so that this mark cannot tip the choice.
    for (auto& copy : g.files)
        copy.in_user_folder = true;
    DuplicatesDialog dialog(DuplicateSelection({g}));
    QAbstractItemModel* model = dialog.view()->model();
    const QModelIndex group_row = model->index(0, 0);
    // Asks the model anew at each call, because the texts change with the choice.
    const auto text = [&](int row) { return model->data(model->index(row, 0, group_row), Qt::DisplayRole).toString(); };

    // Nothing chosen: the copy the automatic choice would keep, and why.
    QVERIFY2(text(2).endsWith(QStringLiteral(")  建议保留: 不在清理范围内、最旧")), qPrintable(text(2)));
    QVERIFY2(text(1).endsWith(QStringLiteral(")  [在「📥 下载文件夹(30天前)」的清理范围内]")), qPrintable(text(1)));
    QVERIFY(!text(0).contains(QStringLiteral("保留")));

    dialog.auto_button()->click();
    QVERIFY(dialog.selection().chosen(0, 0));
    QVERIFY(dialog.selection().chosen(0, 1));
    QVERIFY(!dialog.selection().chosen(0, 2));
    // Once the others are chosen the suggestion turns into a statement: the same reasons, but
    // without the word for advice in front.
    QVERIFY2(text(2).endsWith(QStringLiteral("  保留: 不在清理范围内、最旧")), qPrintable(text(2)));
    QVERIFY(!text(1).contains(QStringLiteral("保留")));

    // The user keeps another copy of the group instead.
    dialog.view()->setCurrentIndex(group_row);
    QVERIFY(!dialog.keep_button()->isEnabled());  // a group is no copy
    dialog.view()->setCurrentIndex(model->index(0, 0, group_row));
    QVERIFY(dialog.keep_button()->isEnabled());
    // Swaps the roles within the group: copy 0 loses its tick and copy 2, kept until now, gets
    // one. The number chosen stays at two, and the reason shown becomes the user's own decision.
    dialog.keep_button()->click();
    QVERIFY(!dialog.selection().chosen(0, 0));
    QVERIFY(dialog.selection().chosen(0, 1));
    QVERIFY(dialog.selection().chosen(0, 2));
    QCOMPARE(model->data(model->index(0, 0, group_row), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model->data(model->index(2, 0, group_row), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY2(text(0).endsWith(QStringLiteral("  保留: 你的选择")), qPrintable(text(0)));
    QCOMPARE(dialog.summary_label()->text(), QString("已选择 2 个副本，共 0.00 MB"));
}

void DuplicateBoxTest::the_estimate_counts_only_the_chosen_copies()
{
    Fixture f;
    MainWindow& w = f.w();
    w.show();
    w.switch_page(1);
    CategoryResult dups = category("duplicate_files", 4, 2);
    dups.duplicate_groups.push_back(group(2 * 1048576, 3, 1));
    ScanResults results;
    results.insert("temp", category("temp", 10, 1));
    results.insert("duplicate_files", dups);
    w.on_scan_result(results);
    f.tick_only({"temp", "duplicate_files"});

    // No answer is queued, so the box gets No and the results stay for the second click.
    f.click(w.clean_btn);  // answered No
    QCOMPARE(f.boxes.seen.size(), 1);
    // 10 MB of temporary files and nothing for duplicates, although their category reports 4 MB:
    // no copy is chosen yet.
    QCOMPARE(f.boxes.seen[0].text, QString("确定要清理选中的 2 个项目吗？\n预计可释放 10.00 MB 空间。"));
    // Group 0, copy 2. One copy of 2 MiB raises the estimate from 10.00 to 12.00 MB.
    QVERIFY(w.duplicate_selection.set_chosen(0, 2, true));
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 2);
    QCOMPARE(f.boxes.seen[1].text, QString("确定要清理选中的 2 个项目吗？\n预计可释放 12.00 MB 空间。"));
    QVERIFY(w.clean_thread == nullptr);
}

void DuplicateBoxTest::the_box_and_its_choice_belong_to_their_scan()
{
    Fixture f([](Fixture& fx) { fx.map_d(); });
    // Puts the folder on the fixture drive where the scan and the clean below are held.
    f.file("C:\\Users\\me\\Downloads\\new.zip");
    MainWindow& w = f.w();
    f.show_clean_page();
    w.on_scan_result(with_duplicates());
    QVERIFY(w.duplicates_text->isVisible() && w.duplicates_button->isVisible());
    QVERIFY(w.duplicate_selection.set_chosen(0, 2, true));

    // Another drive: the box, its button and the choice go with the results.
    w.drive_combo->setCurrentIndex(w.drive_combo->findData(QStringLiteral("D:\\")));
    QVERIFY(w.duplicates_text->isHidden());
    QVERIFY(w.duplicates_button->isHidden());
    QCOMPARE(w.duplicate_selection.chosen_count(), 0);
    // The groups must go as well as the ticks, or copies from the old drive could still be chosen.
    QVERIFY(w.duplicate_selection.groups().empty());

    // A new scan: from its first moment, neither the text nor the button.
    w.drive_combo->setCurrentIndex(w.drive_combo->findData(QStringLiteral("C:\\")));
    w.on_scan_result(with_duplicates());
    QVERIFY(w.duplicate_selection.set_chosen(0, 2, true));
    // Only Downloads is ticked, so the worker has the held folder to read and no other category to
    // report.
    f.tick_only({"downloads"});
    f.hold_at("C:\\Users\\me\\Downloads");
    f.click(w.scan_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    // Checked while the worker stands at the gate, before the new scan has any result: the old box
    // must go when the scan starts and not when it ends.
    QVERIFY(w.duplicates_text->isHidden());
    QVERIFY(w.duplicates_button->isHidden());
    QCOMPARE(w.duplicate_selection.chosen_count(), 0);
    f.gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);

    // While a clean runs the choice cannot be opened.
    w.on_scan_result(with_duplicates());
    // Both categories are ticked, and the worker is held in Downloads so that the clean is still
    // running when the button is looked at.
    f.tick_only({"temp", "downloads"});
    f.hold_at("C:\\Users\\me\\Downloads");
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    // During the clean the button stays in view but cannot be pressed; it goes away only when the
    // clean has ended and the results with it.
    QVERIFY(w.duplicates_button->isVisible());
    QVERIFY(!w.duplicates_button->isEnabled());
    f.gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QVERIFY(w.duplicates_button->isHidden());
}

void DuplicateBoxTest::a_choice_made_while_a_scan_began_is_dropped()
{
    Fixture f;
    f.file("C:\\Users\\me\\Downloads\\new.zip");
    MainWindow& w = f.w();
    f.show_clean_page();
    w.on_scan_result(with_duplicates());
    f.tick_only({"downloads"});
    // Shows that the callback ran and did choose copies. Without it the final count of 0 would
    // also hold if the dialog had never opened.
    bool chose = false;
    // Set up before the click, which does not return until the modal dialog is closed.
    review_helpers::when_modal_opens<DuplicatesDialog>([&](DuplicatesDialog& dialog) {
        // The quick clean's delayed scan starts, and ends, while the choice is open.
        w.scan_files();
        QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
        // The dialog still shows the old scan's group, so there are copies to choose although the
        // window has newer results by now.
        dialog.auto_button()->click();
        chose = dialog.selection().chosen_count() > 0;
        // Accepting hands the choice back to the window, which has to notice that it belongs to a
        // scan that has been replaced.
        dialog.accept();
    });
    f.click(w.duplicates_button);
    QVERIFY(chose);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
    // The new scan found no duplicates: nothing of the old choice is kept.
    QCOMPARE(w.duplicate_selection.chosen_count(), 0);
    QVERIFY(w.duplicates_button->isHidden());
}

QTEST_MAIN(DuplicateBoxTest)
#include "DuplicateBoxTest.moc"
