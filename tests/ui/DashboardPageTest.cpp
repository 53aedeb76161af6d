/*
 * Builds the main window over a fake platform with a chosen set of drives, then checks page 0 of
 * its content stack: how header, drive cards and action row are laid out, and what presses on
 * cards and buttons lead to. Widgets are reached by their position in the page's layout, by object
 * name or through the window's per-drive maps, so several tests rely on the order that page_layout
 * pins down. A Fixture is local to the test or data row that made it, so no window state carries
 * over.
 */
#include "AnimatedButton.h"
#include "GlowCard.h"
#include "NotificationWidget.h"
#include "ScanThread.h"
#include "StyleRules.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace sorvane;
using window_fixture::Fixture;
using window_fixture::WindowPlatform;

namespace {

std::vector<std::string> first_roots(int n)
{
    std::vector<std::string> roots;
    for (int i = 0; i < n; ++i)
        roots.push_back(std::string(1, char('C' + i)) + ":\\");
    return roots;
}

// A window whose engine found these drives, each half full.
Fixture window_with_drives(const std::vector<std::string>& roots)
{
    return Fixture([roots](WindowPlatform& p) {
        p.drive_roots = roots;
        for (const std::string& root : roots)
            p.disk_usage.insert_or_assign(root, window_fixture::usage_gib(100, 50));
    });
}

QWidget* dashboard(const Fixture& f)
{
    return f.window->content_stack->widget(0);
}

// Goes from the drive's usage bar up to its parent, which works as long as the bar is a direct
// child of the card. A root without a bar makes at() throw.
QWidget* card_of(const Fixture& f, const std::string& root)
{
    return f.window->disk_progress_bars.at(root)->parentWidget();
}

// Searches the toast's children at any depth and adds 1 for a running timer, 0 for a stopped one,
// so a timer that merely exists does not count.
int active_timers(const NotificationWidget& toast)
{
    int n = 0;
    for (QTimer* timer : toast.findChildren<QTimer*>())
        n += timer->isActive();
    return n;
}

}  // namespace

class DashboardPageTest : public QObject {
    Q_OBJECT
private slots:
    void page_layout();
    void card_placement_data();
    void card_placement();
    void card_contents_let_presses_through();
    void action_row();
    void deep_scan_opens_the_clean_page_and_starts_nothing();
    void quick_clean_ticks_everything_and_scans();
    void card_press_switches_on_the_press_data();
    void card_press_switches_on_the_press();
};

void DashboardPageTest::page_layout()
{
    Fixture f = window_with_drives(first_roots(2));
    QWidget* page = dashboard(f);
    QCOMPARE(page->styleSheet(), QString("background: #0d0d0d;"));
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    QCOMPARE(layout->contentsMargins(), QMargins(50, 50, 50, 50));
    QCOMPARE(layout->spacing(), 40);
    // Header, card grid, action row, then the stretch that packs them at the top.
    QCOMPARE(layout->count(), 4);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(layout->itemAt(i)->widget());
        QCOMPARE(layout->stretch(i), 0);
        QCOMPARE(layout->itemAt(i)->widget()->styleSheet(), QString("background: transparent;"));
    }
    QVERIFY(layout->itemAt(3)->spacerItem());
    QCOMPARE(qobject_cast<QGridLayout*>(layout->itemAt(1)->widget()->layout())->spacing(), 25);
}

// Cards go three to a row, left to right and then down: card i belongs in column i % 3, row i / 3,
// so the seventh (i = 6) is at (0, 2). Three and four drives lie on either side of a wrap.
void DashboardPageTest::card_placement_data()
{
    QTest::addColumn<int>("drives");
    QTest::addColumn<QList<QPoint>>("cells");  // (column, row) of each card in drive order
    QTest::newRow("none") << 0 << QList<QPoint>{};
    QTest::newRow("one") << 1 << QList<QPoint>{{0, 0}};
    QTest::newRow("three") << 3 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}};
    QTest::newRow("four") << 4 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}};
    QTest::newRow("seven") << 7 << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}};
}

void DashboardPageTest::card_placement()
{
    QFETCH(int, drives);
    QFETCH(QList<QPoint>, cells);
    const std::vector<std::string> roots = first_roots(drives);
    Fixture f = window_with_drives(roots);
    MainWindow& w = *f.window;
    QCOMPARE(w.disk_progress_bars.size(), roots.size());
    QCOMPARE(w.disk_info_labels.size(), roots.size());

    auto* page_layout = dashboard(f)->layout();
    QWidget* grid_host = page_layout->itemAt(1)->widget();
    auto* grid = qobject_cast<QGridLayout*>(grid_host->layout());
    QVERIFY(grid);
    QCOMPARE(grid->count(), drives);
    // Searched apart from the layout's count, so a card left in the host without a grid cell is
    // noticed too.
    QCOMPARE(grid_host->findChildren<GlowCard*>().size(), drives);
    for (int i = 0; i < drives; ++i) {
        QWidget* card = card_of(f, roots[i]);
        QCOMPARE(card->parentWidget(), grid_host);
        QCOMPARE(w.disk_info_labels.at(roots[i])->parentWidget(), card);
        QVERIFY(Fixture::label_in(card, QString("磁盘 ") + QString::fromStdString(roots[i])));
        int row, column, rows, columns;
        grid->getItemPosition(grid->indexOf(card), &row, &column, &rows, &columns);
        QCOMPARE(QPoint(column, row), cells[i]);
    }

    // Everything is laid out at once, with no scroll area: each row of cards
    // adds at least a card's minimum height plus the spacing.
    const int rows_of_cards = (drives + 2) / 3;
    // The row count is rounded up: four drives give (4 + 2) / 3 = 2, so at least 2 * 150 + 1 * 25
    // = 325 pixels. With no drives, max() keeps the number of gaps from becoming -1.
    QVERIFY(grid_host->minimumSizeHint().height() >= rows_of_cards * 150 + std::max(0, rows_of_cards - 1) * 25);

    // The action row follows the header and the grid, cards or not.
    w.show();
    QWidget* header = page_layout->itemAt(0)->widget();
    QWidget* actions = page_layout->itemAt(2)->widget();
    // isVisible() is true only once the window is shown, so this has to follow show(). The
    // geometries below can be compared directly because all three widgets share the page as
    // parent.
    QVERIFY(actions->isVisible());
    QVERIFY(actions->geometry().top() >= header->geometry().bottom());
    QVERIFY(actions->geometry().top() >= grid_host->geometry().bottom());
}

void DashboardPageTest::card_contents_let_presses_through()
{
    Fixture f = window_with_drives(first_roots(1));
    QWidget* card = card_of(f, "C:\\");
    QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(card->minimumSize(), QSize(260, 150));
    const QList<QWidget*> contents = card->findChildren<QWidget*>();
    QCOMPARE(contents.size(), 6);  // four labels of text, the bar, the info label
    // Qt passes over a widget with this attribute when it looks for the one under the pointer, so
    // a press on a label or the bar lands on the card.
    for (QWidget* child : contents)
        QVERIFY2(child->testAttribute(Qt::WA_TransparentForMouseEvents), child->metaObject()->className());
}

void DashboardPageTest::action_row()
{
    Fixture f = window_with_drives(first_roots(1));
    QWidget* actions = dashboard(f)->layout()->itemAt(2)->widget();
    auto* layout = qobject_cast<QHBoxLayout*>(actions->layout());
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 25);
    QCOMPARE(layout->count(), 3);
    QVERIFY(layout->itemAt(2)->spacerItem());
    const QString texts[] = {"快速清理", "深度扫描"};
    const QString types[] = {"primary", "secondary"};
    for (int i = 0; i < 2; ++i) {
        auto* button = qobject_cast<AnimatedButton*>(layout->itemAt(i)->widget());
        QVERIFY(button);
        QCOMPARE(button->text(), texts[i]);
        QCOMPARE(button->button_type, types[i]);
        QCOMPARE(button->minimumSize(), QSize(200, 70));
        QCOMPARE(button->maximumSize(), QSize(200, 70));
        QCOMPARE(button->styleSheet(), AnimatedButton::style_sheet(types[i], 12));
    }
}

void DashboardPageTest::deep_scan_opens_the_clean_page_and_starts_nothing()
{
    Fixture f = window_with_drives(first_roots(2));
    MainWindow& w = *f.window;
    w.show();
    // Sets a known state, D: chosen and two boxes set by hand, then returns to the dashboard. Were
    // the button to reset the drive or these ticks, the checks after the click would show it.
    w.switch_to_drive_clean("D:\\");
    w.checkbox("temp")->setChecked(false);
    w.checkbox("downloads")->setChecked(true);
    w.switch_page(0);

    QTest::mouseClick(dashboard(f)->findChild<AnimatedButton*>("deep_scan_button"), Qt::LeftButton);
    QCOMPARE(w.content_stack->currentIndex(), 1);
    QVERIFY(w.nav_buttons[1]->isChecked());
    QCOMPARE(w.current_drive, std::string("D:\\"));
    QCOMPARE(w.drive_combo->currentData().toString(), QString("D:\\"));
    QVERIFY(!w.checkbox("temp")->isChecked());
    QVERIFY(w.checkbox("downloads")->isChecked());
    QTest::qWait(600);  // longer than a quick clean's delay
    QVERIFY(w.scan_thread == nullptr);
    QVERIFY(w.scan_btn->isEnabled());
}

void DashboardPageTest::quick_clean_ticks_everything_and_scans()
{
    Fixture f = window_with_drives(first_roots(1));
    MainWindow& w = *f.window;
    w.show();
    w.deselect_all();
    QTest::mouseClick(dashboard(f)->findChild<AnimatedButton*>("quick_clean_button"), Qt::LeftButton);
    QCOMPARE(w.content_stack->currentIndex(), 1);
    // A disabled category may stay unticked, but a box the user could tick must be ticked. They
    // were all cleared before the click, so the ticks come from it.
    for (const auto& [key, box] : w.checkboxes)
        QVERIFY2(box->isChecked() || !box->isEnabled(), key.c_str());
    QVERIFY(w.scan_thread == nullptr);  // the scan starts after a short delay
    QTRY_VERIFY(w.scan_thread != nullptr);
    // Waits for the scan to end before the fixture goes out of scope. The button is part of the
    // condition because the thread can be finished before the window has dealt with its result.
    QTRY_VERIFY_WITH_TIMEOUT(w.scan_thread->isFinished() && w.scan_btn->isEnabled(), 60000);
}

void DashboardPageTest::card_press_switches_on_the_press_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("target");  // where on the card
    // Three buttons on five places make 15 rows. std::pair's deduction turns the names into const
    // char*, so the pairs have one type although the literals differ in length.
    for (const auto& [button, name] : {std::pair{Qt::LeftButton, "left"}, std::pair{Qt::RightButton, "right"},
                                       std::pair{Qt::MiddleButton, "middle"}})
        for (const char* target : {"card", "drive label", "usage bar", "info label", "hint"})
            QTest::addRow("%s on %s", name, target) << int(button) << QString(target);
}

void DashboardPageTest::card_press_switches_on_the_press()
{
    QFETCH(int, button);
    QFETCH(QString, target);
    // D: lies between two other cards, so a press that opened the first or the last drive instead
    // would be noticed.
    Fixture f = window_with_drives(first_roots(3));
    MainWindow& w = *f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(500);  // past the entrance effect, which hides the pages for a moment
    QTRY_VERIFY(w.content_stack->isVisible());

    QWidget* card = card_of(f, "D:\\");
    // The target "card" has no branch below and keeps this default.
    QWidget* spot = card;
    if (target == "drive label")
        spot = Fixture::label_in(card, "磁盘 D:\\");
    else if (target == "usage bar")
        spot = w.disk_progress_bars.at("D:\\");
    else if (target == "info label")
        spot = w.disk_info_labels.at("D:\\");
    else if (target == "hint")
        spot = Fixture::label_in(card, "点击进入清理");
    QVERIFY(spot);
    if (spot == card) {
        // A spot of the card itself, between its contents: the left margin.
        QCOMPARE(card->childAt(QPoint(6, card->height() / 2)), nullptr);
    }
    // In window coordinates, which both childAt() and the press on the window handle expect.
    // childAt() skips widgets that are transparent for the mouse, so the centre of a label
    // resolves to the card as well.
    const QPoint at = spot == card ? card->mapTo(&w, QPoint(6, card->height() / 2))
                                   : spot->mapTo(&w, spot->rect().center());
    // What a real press there reaches: the card, whichever of its parts is under the pointer.
    QCOMPARE(w.childAt(at), card);

    // Sent to the window, which picks the receiver as it does for a real press.
    QTest::mousePress(w.windowHandle(), Qt::MouseButton(button), Qt::NoModifier, at);
    // Switched while the button is still down.
    QCOMPARE(w.content_stack->currentIndex(), 1);
    QVERIFY(w.nav_buttons[1]->isChecked());
    QCOMPARE(w.current_drive, std::string("D:\\"));
    QCOMPARE(w.drive_combo->currentData().toString(), QString("D:\\"));
    // The "switching" toast, then at once the controller's own in the same
    // toast: two shows, the second one's text left.
    QVERIFY(w.notification->isVisible());
    QCOMPARE(active_timers(*w.notification), 2);
    QCOMPARE(w.notification->message_label->text(), QString("已切换到 D:\\ 盘清理界面"));
    QTest::mouseRelease(w.windowHandle(), Qt::MouseButton(button), Qt::NoModifier, at);
    QCOMPARE(w.content_stack->currentIndex(), 1);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(DashboardPageTest)
#include "DashboardPageTest.moc"
