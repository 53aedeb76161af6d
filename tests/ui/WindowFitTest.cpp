// The window on screens smaller than it is made for: it never opens or
// stays larger than the room the screen has, and what does not fit scrolls
// instead of being squeezed or cut.
#include "CleanPageFixture.h"
#include "ScreenArea.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

using namespace clean_page_testing;

namespace {

// The system's frame round the window, which the window leaves room for.
const QSize kFrame(16, 48);

// A window opened on a screen whose available area is `area`.
void open_on(Fixture& f, const QRect& area)
{
    ScreenArea::set_override(area);
    f.window.reset();
    f.window = std::make_unique<MainWindow>();
}

}  // namespace

class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void first_and_smallest_size_fit_the_screen_data();
    void first_and_smallest_size_fit_the_screen();
    void a_small_screen_scrolls_the_page_and_squeezes_nothing();
    void the_result_list_keeps_its_rows_through_a_scan();
};

void WindowFitTest::first_and_smallest_size_fit_the_screen_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("first");
    // 1920 x 1200 at a scale of 1.5, a task bar below: 1280 x 760 of room.
    QTest::newRow("1920x1200 at 150%") << QRect(0, 0, 1280, 760) << QSize(1264, 712) << QSize(1264, 712);
    QTest::newRow("1366x768, task bar above") << QRect(0, 40, 1366, 728) << QSize(1350, 680) << QSize(1350, 680);
    QTest::newRow("1440x900") << QRect(0, 0, 1440, 860) << QSize(1400, 812) << QSize(1424, 812);
    QTest::newRow("second screen") << QRect(1920, 0, 1680, 1010) << QSize(1400, 900) << QSize(1600, 962);
    // Where they fit, the sizes the window is made for.
    QTest::newRow("2560x1600") << QRect(0, 0, 2560, 1600) << QSize(1400, 900) << QSize(1600, 1000);
}

void WindowFitTest::first_and_smallest_size_fit_the_screen()
{
    QFETCH(QRect, area);
    QFETCH(QSize, minimum);
    QFETCH(QSize, first);
    Fixture f;
    open_on(f, area);
    MainWindow& w = f.w();
    QCOMPARE(w.minimumSize(), minimum);
    QCOMPARE(w.size(), first);
    // Placed inside the room, frame and all.
    const QRect outer(w.pos(), w.size() + kFrame);
    QVERIFY2(area.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(outer.x()).arg(outer.y())
                                                  .arg(outer.width()).arg(outer.height())));
    // It cannot be made smaller than its minimum, nor is the minimum larger than the room.
    w.resize(200, 200);
    QCOMPARE(w.size(), minimum);
}

void WindowFitTest::a_small_screen_scrolls_the_page_and_squeezes_nothing()
{
    Fixture f;
    open_on(f, QRect(0, 0, 1280, 680));  // 1920 x 1080 at a scale of 1.5
    MainWindow& w = f.w();
    f.show_clean_page();
    w.resize(w.minimumSize());
    QTest::qWait(20);
    auto* scroll = w.findChild<QScrollArea*>("page_scroll");
    QVERIFY(scroll);
    // The page is taller than the room: it scrolls, down to its last widget.
    QScrollBar* bar = scroll->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QTest::qWait(20);
    const QRect log_in_view(w.terminal_log->mapTo(scroll->viewport(), QPoint(0, 0)), w.terminal_log->size());
    QVERIFY2(scroll->viewport()->rect().contains(log_in_view), "the terminal log cannot be scrolled into view");
    // No button is drawn smaller than it asks to be.
    for (QPushButton* button : w.content_stack->widget(1)->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(w.content_stack->widget(1)))
            QVERIFY2(button->height() >= button->minimumHeight() && button->width() >= button->minimumSizeHint().width(),
                     qPrintable(button->text()));
    }
    // A toast lies inside the window, the window inside the screen.
    w.show_notification(QStringLiteral("开始扫描 C:\\ 盘..."));
    QVERIFY(w.rect().contains(w.notification->geometry()));
}

void WindowFitTest::the_result_list_keeps_its_rows_through_a_scan()
{
    Fixture f;
    for (int i = 0; i < 6; ++i)
        f.file("C:\\Windows\\Prefetch\\A" + std::to_string(i) + ".pf", MiB);
    open_on(f, QRect(0, 0, 1280, 680));
    MainWindow& w = f.w();
    f.show_clean_page();
    w.resize(w.minimumSize());
    f.tick_only({"prefetch"});
    QTest::qWait(20);
    const int before = w.result_list->height();
    // Three rows of the list's own style at the least (13 px text, 10 px
    // padding, 3 px margin and 1 px border each side).
    QFont font;
    font.setPixelSize(13);
    QVERIFY2(before >= 3 * (QFontMetrics(font).height() + 28), qPrintable(QString::number(before)));

    f.hold_at("C:\\Windows\\Prefetch");
    f.click(w.scan_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    QTest::qWait(20);
    QVERIFY(w.log_text->isVisible());
    QCOMPARE(w.result_list->height(), before);
    f.gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!w.log_text->isVisible(), 10000);
    QTest::qWait(20);
    QCOMPARE(w.result_list->height(), before);
    QVERIFY(w.result_list->count() >= 2);
}

QTEST_MAIN(WindowFitTest)
#include "WindowFitTest.moc"
