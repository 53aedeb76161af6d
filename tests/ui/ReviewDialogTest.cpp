// The review of a category's items: the table, its order, its filter, the
// ticks and their totals, drawn offscreen.
#include "ReviewDialog.h"
#include "WallClock.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtTest>

#include <memory>

using namespace sorvane;

namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1048576;

// Builds the five items most tests share. They mix upper and lower case, byte, KB and MB sizes,
// three folders, a name in UTF-8 bytes and one item without a time. Their order matches none of
// the sorts tested below, so a sort that did nothing would show. Each call makes a new store, so
// no test sees another's.
std::shared_ptr<const ScanItemStore> items()
{
    auto store = std::make_shared<ScanItemStore>();
    const ScanItem scanned[] = {
        {"C:\\Temp\\beta.tmp", 3 * MiB, FileTime{1'600'000'000, 0}, false},
        {"C:\\Temp\\Alpha.log", 500, FileTime{1'700'000'000, 0}, false},
        {"C:\\Temp\\cache\\gamma.bin", 2 * MiB, std::nullopt, false},
        {"C:\\Temp\\cache\\delta.TMP", 10 * KiB, FileTime{1'500'000'000, 0}, false},
        {"C:\\Other\\\xE6\x97\xA5\xE5\xBF\x97.txt", 1 * MiB, FileTime{1'650'000'000, 0}, false},
    };
    for (const ScanItem& item : scanned)
        store->add(item);
    // Called after the last add and before the store is handed out as const; the tests that build
    // their own store keep the same order.
    store->finish();
    return store;
}

// Reads the display text of one column from the top row down, through the model's own indexes. The
// result therefore follows the current sort and filter, and one comparison checks both which rows
// are shown and their order.
QStringList column(const ReviewItemModel& model, int col)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, col).data().toString();
    return out;
}

}  // namespace

// QtTest runs the private slots as test functions. Each one builds its own store and dialog, so
// none depends on what an earlier one did.
class ReviewDialogTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after each test function, when the dialog, a local of that function, is
    // already destroyed.
    void cleanup();
    void lists_every_item_in_the_scans_order();
    void sorts_by_each_column_both_ways();
    void the_filter_matches_name_or_folder_without_case();
    void ticks_and_the_ticked_total();
    void the_recycle_bin_shows_ticks_it_cannot_change();
    void a_sort_keeps_the_current_item();
    void long_names_that_differ_late_sort_by_their_whole_name();
    void enter_keeps_the_ticks_and_filters_in_the_filter_box();
    void space_ticks_or_unticks_every_selected_row();
    void the_sorted_column_says_so_in_its_header();
    void the_folder_column_keeps_the_end_of_the_path_in_view();
    void a_ticked_row_shows_its_tick_when_selected();
    void the_bins_list_says_when_and_what_was_deleted();
};

void ReviewDialogTest::cleanup()
{
    // The filter box fades its clear button in and out. An animation whose
    // box is gone ends, and frees itself, at its next tick: let the event
    // loop reach it, so that nothing is left over at exit.
    QTest::qWait(100);
}

void ReviewDialogTest::lists_every_item_in_the_scans_order()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    const ReviewItemModel& model = *dialog.model();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("查看: 临时文件"));
    QCOMPARE(column(model, ReviewItemModel::kName),
             QStringList({"beta.tmp", "Alpha.log", "gamma.bin", "delta.TMP", QStringLiteral("日志.txt")}));
    QCOMPARE(column(model, ReviewItemModel::kFolder),
             QStringList({"C:\\Temp", "C:\\Temp", "C:\\Temp\\cache", "C:\\Temp\\cache", "C:\\Other"}));
    // The unit changes with the size: 500 stays in bytes, 10 * 1024 reads as KB, and from 1048576
    // up it is MB, with three significant digits in these examples.
    QCOMPARE(column(model, ReviewItemModel::kSize), QStringList({"3.00 MB", "500 B", "2.00 MB", "10.0 KB", "1.00 MB"}));
    // No time known: the cell stays empty rather than inventing one.
    QCOMPARE(model.index(2, ReviewItemModel::kModified).data().toString(), QString());
    // 1'600'000'000 seconds after the epoch is 13 September 2020, 12:26 UTC. The cell is in local
    // time, which can already be the 14th far to the east, so the last digit of the day is left
    // out of the check.
    QVERIFY(model.index(0, ReviewItemModel::kModified).data().toString().startsWith(QStringLiteral("2020-09-1")));
    QCOMPARE(model.path_at(4), QStringLiteral("C:\\Other\\日志.txt"));
    // Everything starts ticked. The total is 6 MiB + 10 KiB + 500 bytes = 6302196 bytes, and
    // divided by 1048576 that is 6.01.
    QCOMPARE(dialog.summary_label()->text(), QStringLiteral("已勾选 5 个文件，共 6.01 MB"));
    QCOMPARE(dialog.shown_label()->text(), QStringLiteral("共 5 项"));
}

void ReviewDialogTest::sorts_by_each_column_both_ways()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    QTableView* view = dialog.view();
    ReviewItemModel& model = *dialog.model();
    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList names;
    };
    const QString cn = QStringLiteral("日志.txt");
    // The cases run one after another on the same dialog, so each sort starts from the order the
    // previous one left, and the last case has to undo them all.
    const Case cases[] = {
        // Letters without case: "Alpha" before "beta" before "delta".
        {ReviewItemModel::kName, Qt::AscendingOrder, {"Alpha.log", "beta.tmp", "delta.TMP", "gamma.bin", cn}},
        {ReviewItemModel::kName, Qt::DescendingOrder, {cn, "gamma.bin", "delta.TMP", "beta.tmp", "Alpha.log"}},
        // By folder, then name inside it.
        {ReviewItemModel::kFolder, Qt::AscendingOrder, {cn, "Alpha.log", "beta.tmp", "delta.TMP", "gamma.bin"}},
        // By bytes, not by the text: "500 B" is the smallest, "10.0 KB" next.
        {ReviewItemModel::kSize, Qt::AscendingOrder, {"Alpha.log", "delta.TMP", cn, "gamma.bin", "beta.tmp"}},
        {ReviewItemModel::kSize, Qt::DescendingOrder, {"beta.tmp", "gamma.bin", cn, "delta.TMP", "Alpha.log"}},
        // An unknown time first, then oldest to newest.
        {ReviewItemModel::kModified, Qt::AscendingOrder, {"gamma.bin", "delta.TMP", "beta.tmp", cn, "Alpha.log"}},
        // Back to the scan's order.
        {-1, Qt::AscendingOrder, {"beta.tmp", "Alpha.log", "gamma.bin", "delta.TMP", cn}},
    };
    for (const Case& c : cases) {
        // Through the header, as a click on it does.
        view->sortByColumn(c.column, c.order);
        // The names are compared whichever column was sorted, because they identify the rows in
        // every case.
        QCOMPARE(column(model, ReviewItemModel::kName), c.names);
    }
}

void ReviewDialogTest::the_filter_matches_name_or_folder_without_case()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    const ReviewItemModel& model = *dialog.model();
    struct Case {
        QString filter;
        QStringList names;
    };
    // The text is looked for in the whole path. "TMP" finds two names but not the folder "Temp",
    // which lacks those letters in a row; "temp\cache\g" finds gamma.bin but not delta.TMP in the
    // same folder. A filter of blanks alone hides nothing.
    const Case cases[] = {
        {"TMP", {"beta.tmp", "delta.TMP"}},
        {"CACHE", {"gamma.bin", "delta.TMP"}},          // the folder's name
        {"temp\\cache\\g", {"gamma.bin"}},              // across folder and name
        {QStringLiteral("日志"), {QStringLiteral("日志.txt")}},
        {"nothing like it", {}},
        {"  ", {"beta.tmp", "Alpha.log", "gamma.bin", "delta.TMP", QStringLiteral("日志.txt")}},
    };
    for (const Case& c : cases) {
        // The rows are read straight after the text is set, without running the event loop, so the
        // filter has to take effect within this call.
        dialog.filter_edit()->setText(c.filter);
        QCOMPARE(column(model, ReviewItemModel::kName), c.names);
    }
    dialog.filter_edit()->setText("tmp");
    // The label gives the rows shown out of all items; without a filter it gives only the one
    // number.
    QCOMPARE(dialog.shown_label()->text(), QStringLiteral("显示 2 / 5 项"));
    // A filter keeps the order the user chose.
    dialog.view()->sortByColumn(ReviewItemModel::kSize, Qt::DescendingOrder);
    // The sort was made while only the two tmp rows were shown. This filter brings gamma.bin and
    // Alpha.log back, and they must fall into place by size: 3 MiB, 2 MiB, 10 KiB, 500 bytes. The
    // fifth path has no "a" in it.
    dialog.filter_edit()->setText("a");
    QCOMPARE(column(model, ReviewItemModel::kName), QStringList({"beta.tmp", "gamma.bin", "delta.TMP", "Alpha.log"}));
}

void ReviewDialogTest::ticks_and_the_ticked_total()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    ReviewItemModel& model = *dialog.model();
    // The tick belongs to the name column alone; the other cells of the row cannot be checked.
    QVERIFY(model.flags(model.index(0, ReviewItemModel::kName)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(0, ReviewItemModel::kSize)) & Qt::ItemIsUserCheckable));

    // beta.tmp (3 MiB) off.
    QVERIFY(model.setData(model.index(0, ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(model.index(0, ReviewItemModel::kName).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The label follows a change made through the model: 6.01 MB less the 3 MiB of beta.tmp leaves
    // 3.01.
    QCOMPARE(dialog.summary_label()->text(), QStringLiteral("已勾选 4 个文件，共 3.01 MB"));

    // "全不选" acts on the rows the filter shows, nothing else.
    dialog.filter_edit()->setText("cache");
    // The filter shows gamma.bin and delta.TMP. With beta.tmp already off, Alpha.log and the 1 MiB
    // text file stay ticked: 1049076 bytes, which reads as 1.00 MB.
    QTest::mouseClick(dialog.select_none_button(), Qt::LeftButton);
    QCOMPARE(dialog.summary_label()->text(), QStringLiteral("已勾选 2 个文件，共 1.00 MB"));
    dialog.filter_edit()->clear();
    // Clearing the filter changes no tick: beta.tmp, hidden when the button was clicked, is still
    // off next to the two the button took.
    QCOMPARE(dialog.ticks().unticked_paths(),
             (std::vector<std::string>{"C:\\Temp\\beta.tmp", "C:\\Temp\\cache\\gamma.bin", "C:\\Temp\\cache\\delta.TMP"}));

    // With no filter every row is shown, so the same rule now reaches all five items.
    QTest::mouseClick(dialog.select_all_button(), Qt::LeftButton);
    QCOMPARE(dialog.summary_label()->text(), QStringLiteral("已勾选 5 个文件，共 6.01 MB"));
    QVERIFY(dialog.ticks().all_ticked());
}

void ReviewDialogTest::the_recycle_bin_shows_ticks_it_cannot_change()
{
    ReviewDialog dialog(QStringLiteral("回收站"), ItemTicks(items()), ReviewItemModel::Ticking::whole_only, false);
    // The dialog has to be shown for the visibility checks below to mean something: a child of a
    // window that is not shown reports itself invisible in any case.
    dialog.show();
    ReviewItemModel& model = *dialog.model();
    const QModelIndex first = model.index(0, ReviewItemModel::kName);
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!(model.flags(first) & Qt::ItemIsUserCheckable));
    QVERIFY(!model.setData(first, Qt::Unchecked, Qt::CheckStateRole));
    // Called on the model directly, past the hidden button, so it is the model itself that has to
    // refuse the change.
    model.set_shown_ticked(false);
    QVERIFY(dialog.ticks().all_ticked());
    QVERIFY(!dialog.select_none_button()->isVisible());
    QVERIFY(!dialog.open_folder_button()->isVisible());  // the items are no longer where they were
    QVERIFY(dialog.findChild<QLabel*>("review_note")->text().contains(QStringLiteral("不能取消勾选")));
}

void ReviewDialogTest::a_sort_keeps_the_current_item()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    QTableView* view = dialog.view();
    // In the scan's order gamma.bin is in row 2; sorted by name it moves to row 3. The current
    // index must move with the item, or opening the folder would act on whatever item took its old
    // row.
    view->setCurrentIndex(dialog.model()->index(2, ReviewItemModel::kName));  // gamma.bin
    QVERIFY(dialog.open_folder_button()->isEnabled());
    view->sortByColumn(ReviewItemModel::kName, Qt::AscendingOrder);
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("gamma.bin"));
    QCOMPARE(dialog.model()->path_at(view->currentIndex().row()), QStringLiteral("C:\\Temp\\cache\\gamma.bin"));
}

// Sorting compares the first bytes of each name as numbers; names alike
// that far must still be ordered by the rest, letters without case, and
// equal names by their folders.
void ReviewDialogTest::long_names_that_differ_late_sort_by_their_whole_name()
{
    // The names share their first 22 characters apart from case, so only the rest decides.
    // Comparing by case would put "REPORT" first and "part-B" before "part-a". The name without a
    // letter comes last because '-' sorts before '.'. The two files named part-a are ordered by
    // folder, C:\a before C:\b.
    auto store = std::make_shared<ScanItemStore>();
    for (const char* path : {"C:\\b\\report-2026-12-16-part-B.txt", "C:\\b\\REPORT-2026-12-16-part-c.txt",
                             "C:\\b\\report-2026-12-16-part-a.txt", "C:\\a\\report-2026-12-16-part-a.txt",
                             "C:\\a\\report-2026-12-16-part.txt"})
        store->add(ScanItem{path, 1, std::nullopt, false});
    store->finish();
    ReviewDialog dialog(QStringLiteral("日志"), ItemTicks(store), ReviewItemModel::Ticking::free, false);
    ReviewItemModel& model = *dialog.model();
    model.sort(ReviewItemModel::kName, Qt::AscendingOrder);
    // Whole paths are collected, since the two files with the same name could not be told apart in
    // the name column.
    QStringList paths;
    for (int r = 0; r < model.rowCount(); ++r)
        paths << model.path_at(r);
    QCOMPARE(paths, QStringList({"C:\\a\\report-2026-12-16-part-a.txt", "C:\\b\\report-2026-12-16-part-a.txt",
                                 "C:\\b\\report-2026-12-16-part-B.txt", "C:\\b\\REPORT-2026-12-16-part-c.txt",
                                 "C:\\a\\report-2026-12-16-part.txt"}));
}

// Dropping a choice to keep a file is never the easy path: Enter accepts
// the ticks as they are, and in the filter box it only filters.
void ReviewDialogTest::enter_keeps_the_ticks_and_filters_in_the_filter_box()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    ReviewItemModel& model = *dialog.model();
    QVERIFY(model.setData(model.index(0, ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole));
    auto* accept = dialog.findChild<QPushButton*>("review_accept");
    auto* cancel = dialog.findChild<QPushButton*>("review_cancel");
    QVERIFY(accept && cancel);
    QVERIFY(accept->isDefault());
    QVERIFY(!cancel->isDefault());

    dialog.filter_edit()->setFocus();
    QTest::keyClicks(dialog.filter_edit(), QStringLiteral("cache"));
    // Return is the key of the main block and Enter that of the keypad; Qt reports them as
    // different keys, so both are tried.
    QTest::keyClick(dialog.filter_edit(), Qt::Key_Return);
    QTest::keyClick(dialog.filter_edit(), Qt::Key_Enter);
    QVERIFY(dialog.isVisible());
    // A dialog's result is 0 until it is accepted. Together with the visibility check this shows
    // that neither key closed it.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(model.rowCount(), 2);
    // The unticked file is hidden by the filter at this point and must still count as unticked.
    QCOMPARE(dialog.ticks().unticked_paths(), (std::vector<std::string>{"C:\\Temp\\beta.tmp"}));

    dialog.view()->setFocus();
    // From the table the same key reaches the default button and accepts the dialog, with the
    // filter still set. The choice made on the hidden row must survive that too.
    QTest::keyClick(dialog.view(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.ticks().unticked_paths(), (std::vector<std::string>{"C:\\Temp\\beta.tmp"}));
}

namespace {

// The tick of each shown row from the top down, read from the name column, the one that carries
// it.
QList<bool> ticked(const ReviewItemModel& model)
{
    QList<bool> out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << (model.index(r, ReviewItemModel::kName).data(Qt::CheckStateRole).toInt() == Qt::Checked);
    return out;
}

}  // namespace

void ReviewDialogTest::space_ticks_or_unticks_every_selected_row()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    QTableView* view = dialog.view();
    ReviewItemModel& model = *dialog.model();
    // Rows 0, 2 and 3 selected, the current one in a column without a tick.
    view->setCurrentIndex(model.index(2, ReviewItemModel::kFolder));
    // The rows are not adjacent, so each adds a range of its own, from the first column to the
    // last.
    QItemSelection rows;
    for (int r : {0, 2, 3})
        rows.select(model.index(r, 0), model.index(r, ReviewItemModel::kColumnCount - 1));
    view->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(ticked(model), (QList<bool>{false, true, false, false, true}));
    QCOMPARE(dialog.ticks().ticked_count(), std::size_t(2));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(ticked(model), (QList<bool>{true, true, true, true, true}));
    // A mixed selection takes the state the current row did not have.
    QVERIFY(model.setData(model.index(0, ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole));
    QTest::keyClick(view, Qt::Key_Space);  // the current row (2) was ticked
    QCOMPARE(ticked(model), (QList<bool>{false, true, false, false, true}));
    QVERIFY(dialog.summary_label()->text().startsWith(QStringLiteral("已勾选 2 个文件")));
}

void ReviewDialogTest::the_sorted_column_says_so_in_its_header()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    const ReviewItemModel& model = *dialog.model();
    // Asks the model for the header text, since the arrow is part of that text.
    const auto title = [&](int section) { return model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(); };
    QCOMPARE(title(ReviewItemModel::kSize), QStringLiteral("大小"));
    dialog.view()->sortByColumn(ReviewItemModel::kSize, Qt::DescendingOrder);
    QCOMPARE(title(ReviewItemModel::kSize), QStringLiteral("大小 ▼"));
    QCOMPARE(title(ReviewItemModel::kName), QStringLiteral("名称"));
    dialog.view()->sortByColumn(ReviewItemModel::kName, Qt::AscendingOrder);
    QCOMPARE(title(ReviewItemModel::kName), QStringLiteral("名称 ▲"));
    // The arrow has to leave the old column when another one is sorted, or two headers would claim
    // the order.
    QCOMPARE(title(ReviewItemModel::kSize), QStringLiteral("大小"));
}

void ReviewDialogTest::the_folder_column_keeps_the_end_of_the_path_in_view()
{
    // Two folders that differ only at their start: shown from their end,
    // in a column too narrow for them, they look the same.
    const std::string tail = "\\AppData\\Local\\Packages\\Microsoft.Windows.Search\\LocalState\\Cache";
    auto store = std::make_shared<ScanItemStore>();
    store->add({"C:\\Users\\anna" + tail + "\\a.bin", 1, std::nullopt, false});
    store->add({"C:\\Users\\bert" + tail + "\\a.bin", 1, std::nullopt, false});
    store->finish();
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(store), ReviewItemModel::Ticking::free, false);
    // Rows 0 and 1 would otherwise have different backgrounds, and the pictures compared below
    // would differ whatever the text.
    dialog.view()->setAlternatingRowColors(false);
    dialog.view()->horizontalHeader()->resizeSection(ReviewItemModel::kFolder, 180);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const ReviewItemModel& model = *dialog.model();
    const auto cell = [&](int row) {
        // visualRect gives viewport coordinates, so the picture is taken of the viewport and not
        // of the view, whose header would shift it.
        return dialog.view()->viewport()->grab(dialog.view()->visualRect(model.index(row, ReviewItemModel::kFolder))).toImage();
    };
    QCOMPARE(cell(0), cell(1));
    // The whole path, as a tip.
    QCOMPARE(model.index(1, ReviewItemModel::kFolder).data(Qt::ToolTipRole).toString(),
             QString::fromStdString("C:\\Users\\bert" + tail + "\\a.bin"));
}

void ReviewDialogTest::a_ticked_row_shows_its_tick_when_selected()
{
    ReviewDialog dialog(QStringLiteral("临时文件"), ItemTicks(items()), ReviewItemModel::Ticking::free, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTableView* view = dialog.view();
    const QModelIndex first = dialog.model()->index(0, ReviewItemModel::kName);
    view->selectRow(0);
    QTest::qWait(20);
    // The indicator's box on the selected row holds dark pixels: the tick.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(first);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = Qt::Checked;
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QVERIFY(!box.isEmpty());
    const QImage shot = view->viewport()->grab(box).toImage();
    int dark = 0;
    // Counts the pixels whose grey value is below 48 of 255. Three are enough to pass, so the
    // check does not hang on the exact shape of the tick, and a failure prints the count.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 0x30 ? 1 : 0;
    QVERIFY2(dark >= 3, qPrintable(QString::number(dark)));
    // Unticked, the box is empty of it.
    QVERIFY(dialog.model()->setData(first, Qt::Unchecked, Qt::CheckStateRole));
    QTest::qWait(20);
    // The same box on the same selected row, with only the tick changed. If the pictures were
    // equal, the dark pixels counted above would not come from the tick.
    const QImage empty = view->viewport()->grab(box).toImage();
    QVERIFY(empty != shot);
}

void ReviewDialogTest::the_bins_list_says_when_and_what_was_deleted()
{
    // Neither item has a modification time, only a time of deletion, so text in the time column
    // can only come from the latter. The last field of the item is what makes the second one a
    // folder.
    auto store = std::make_shared<ScanItemStore>();
    ScanItem file{"C:\\Users\\me\\Documents\\old.docx", 3 * KiB, std::nullopt, false};
    file.deleted = FileTime{1'700'000'000, 0};
    ScanItem folder{"C:\\Users\\me\\Pictures\\trip", 2 * MiB, std::nullopt, true};
    folder.deleted = FileTime{1'710'000'000, 0};
    store->add(file);
    store->add(folder);
    store->finish();
    ReviewDialog dialog(QStringLiteral("回收站"), ItemTicks(store), ReviewItemModel::Ticking::whole_only, false);
    // The dialog is already in the bin's ticking mode here and still hides the column;
    // set_bin_listing is what brings it in and renames the time column.
    QVERIFY(dialog.view()->isColumnHidden(ReviewItemModel::kKind));  // no other list needs it
    dialog.set_bin_listing(true);
    dialog.show();
    const ReviewItemModel& model = *dialog.model();
    QVERIFY(!dialog.view()->isColumnHidden(ReviewItemModel::kKind));
    QCOMPARE(model.headerData(ReviewItemModel::kModified, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("删除时间"));
    QCOMPARE(column(model, ReviewItemModel::kKind), QStringList({QStringLiteral("文件"), QStringLiteral("文件夹")}));
    // A folder in the bin has the size of its tree; the time is when it went.
    QCOMPARE(model.index(1, ReviewItemModel::kSize).data().toString(), QStringLiteral("2.00 MB"));
    // The expected text comes from the formatter itself, so the check holds in whatever time zone
    // the test runs.
    QCOMPARE(model.index(1, ReviewItemModel::kModified).data().toString(),
             QString::fromStdString(*WallClock::format_local(FileTime{1'710'000'000, 0})));
}

// Supplies main() with the application object and runs the class's tests. The .moc file is
// included after it because a Q_OBJECT class defined in a source file needs its generated code in
// that same file.
QTEST_MAIN(ReviewDialogTest)
#include "ReviewDialogTest.moc"
