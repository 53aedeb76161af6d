/*
 * Checks a toast notification widget inside a fixed-size host window: its starting state, its look
 * for each message type, where it is placed, the pixels it paints and the timers that hide it.
 * Each test builds its own Host, so no toast or timer carries over from one test to the next.
 * Styles are checked by parsing the widgets' style sheets, and only the painting test looks at
 * real pixels. The timing tests read the active timers below the toast, so just one of them has to
 * wait for a timer to fire.
 */
#include "NotificationWidget.h"
#include "StyleRules.h"

#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QtTest>

using style_rules::close_to;

namespace {

// A window-sized parent painted in the window background, shown so that the
// toast's visibility is real.
struct Host {
    QWidget window;
    // Owned by window as its Qt parent and deleted with it, so it is never deleted here.
    NotificationWidget* toast;
    Host()
    {
        window.setStyleSheet("QWidget#host { background-color: #050505; }");
        // The style rule above selects by this name, which keeps the background off the toast and
        // its labels.
        window.setObjectName("host");
        window.resize(1600, 1000);
        toast = new NotificationWidget(&window);
        // Showing a parent also shows children that were not explicitly hidden. The toast already
        // exists here, so it stays hidden only if it hid itself.
        window.show();
    }
};

// Finds timers at any depth below the toast, so a timer owned by something else is not counted. A
// single-shot timer turns inactive when it fires and drops out of the list even if the object
// still exists.
QList<QTimer*> pending_timers(const NotificationWidget& toast)
{
    QList<QTimer*> pending;
    for (QTimer* timer : toast.findChildren<QTimer*>())
        if (timer->isActive())
            pending << timer;
    return pending;
}

}  // namespace

class NotificationWidgetTest : public QObject {
    Q_OBJECT
private slots:
    void starts_hidden_as_a_child_of_its_parent();
    // Qt Test pairs this with types() by the _data suffix and runs types() once for each row.
    void types_data();
    void types();
    void sits_30_px_from_the_lower_right_corner();
    void paints_its_rounded_box_and_border();
    void first_pending_timer_hides_it();
    void default_duration_is_three_seconds();
};

void NotificationWidgetTest::starts_hidden_as_a_child_of_its_parent()
{
    Host host;
    NotificationWidget& toast = *host.toast;
    QCOMPARE(QString(toast.metaObject()->className()), QString("NotificationWidget"));
    QVERIFY(toast.isHidden());
    // The two window hints checked below do not make a top-level window by themselves. As a plain
    // child, the toast has a pos() in the parent's coordinates, which the placement tests rely on.
    QVERIFY(!toast.isWindow());
    QCOMPARE(toast.parentWidget(), &host.window);
    QVERIFY(toast.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(toast.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(toast.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(toast.layout()->contentsMargins(), QMargins(20, 15, 20, 15));
    QCOMPARE(toast.layout()->spacing(), 12);
    QCOMPARE(toast.icon_label->size(), QSize(24, 24));
    QCOMPARE(toast.icon_label->minimumSize(), QSize(24, 24));
    QCOMPARE(toast.icon_label->maximumSize(), QSize(24, 24));
    const auto message = style_rules::parse(toast.message_label->styleSheet())["QLabel"];
    QCOMPARE(message["color"], QString("#ffffff"));
    QCOMPARE(message["font-size"], QString("14px"));
    QCOMPARE(message["font-weight"], QString("500"));
}

void NotificationWidgetTest::types_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("border");
    // The border is the icon colour in decimal with alpha 96: #00ff88 gives 0, 255, 136.
    QTest::newRow("info") << "info" << "#00ff88" << "\u2139" << "rgba(0, 255, 136, 96)";
    QTest::newRow("success") << "success" << "#00ff88" << "\u2713" << "rgba(0, 255, 136, 96)";
    QTest::newRow("warning") << "warning" << "#ffaa00" << "\u26a0" << "rgba(255, 170, 0, 96)";
    QTest::newRow("error") << "error" << "#ff4444" << "\u2717" << "rgba(255, 68, 68, 96)";
    // A type that is not recognised falls back to the info look, and so does a known one in the
    // wrong case, as in the next row.
    QTest::newRow("unknown") << "fatal" << "#00ff88" << "\u2139" << "rgba(0, 255, 136, 96)";
    QTest::newRow("case matters") << "Error" << "#00ff88" << "\u2139" << "rgba(0, 255, 136, 96)";
}

void NotificationWidgetTest::types()
{
    QFETCH(QString, type);
    QFETCH(QString, color);
    QFETCH(QString, icon);
    QFETCH(QString, border);
    Host host;
    host.toast->show_notification("扫描完成", type);
    QCOMPARE(host.toast->message_label->text(), QString("扫描完成"));
    QCOMPARE(host.toast->icon_label->text(), icon);
    const auto icon_style = style_rules::parse_bare(host.toast->icon_label->styleSheet());
    QCOMPARE(icon_style["color"], color);
    QCOMPARE(icon_style["font-size"], QString("18px"));
    QCOMPARE(icon_style["font-weight"], QString("bold"));
    const auto box = style_rules::parse(host.toast->styleSheet())["NotificationWidget"];
    QCOMPARE(box["background-color"], QString("#0a0a0a"));
    QCOMPARE(box["border-radius"], QString("12px"));
    QCOMPARE(box["border"], "2px solid " + border);
    QVERIFY(host.toast->isVisible());
}

void NotificationWidgetTest::sits_30_px_from_the_lower_right_corner()
{
    Host host;
    NotificationWidget& toast = *host.toast;
    toast.show_notification("已切换");
    QCOMPARE(toast.size(), toast.sizeHint());
    QCOMPARE(toast.pos(), QPoint(1600 - toast.width() - 30, 1000 - toast.height() - 30));

    // A message whose label measures 224 x 24 makes a 300 x 54 toast:
    // 20 + 24 (icon) + 12 + 224 + 20 (the empty stretch takes no spacing), and 15 + 24 + 15.
    toast.message_label->setFixedSize(224, 24);
    toast.show_notification("正在切换到 D:\\ 盘清理界面...");
    QCOMPARE(toast.size(), QSize(300, 54));
    // 1600 - 300 - 30 = 1270 and 1000 - 54 - 30 = 916.
    QCOMPARE(toast.pos(), QPoint(1270, 916));

    // A new call follows the parent's current size.
    host.window.resize(1400, 900);
    toast.show_notification("again");
    QCOMPARE(toast.pos(), QPoint(1070, 816));
}

void NotificationWidgetTest::paints_its_rounded_box_and_border()
{
    Host host;
    NotificationWidget& toast = *host.toast;
    // Fixes the toast at 300 x 54, so the offsets probed below land on known parts of it.
    toast.message_label->setFixedSize(224, 24);
    toast.show_notification("x", "warning");
    const QImage shot = host.window.grab().toImage();
    const QPoint at = toast.pos();
    // Inside the box, above the text.
    QVERIFY2(close_to(shot.pixelColor(at + QPoint(150, 6)), QColor("#0a0a0a"), 1),
             qPrintable(shot.pixelColor(at + QPoint(150, 6)).name()));
    // The corner is rounded off: the window shows through.
    QVERIFY2(close_to(shot.pixelColor(at), QColor("#050505"), 2), qPrintable(shot.pixelColor(at).name()));
    // The left border: the warning colour at opacity 0x60 over the window.
    const QColor border = shot.pixelColor(at + QPoint(0, 27));
    // Halfway down the 54 px side, clear of the rounded corners. Alpha 96 of 255 over a channel
    // value of 5 gives about red 99, green 67 and blue 3; the loose bounds leave room for
    // rendering differences.
    QVERIFY2(border.red() > 0x40 && border.green() > 0x25 && border.blue() < 0x20, qPrintable(border.name()));
}

// A second call does not cancel the first call's timer: with 100 ms then a
// minute, the toast goes away after about 100 ms and the minute timer is
// still pending, finding it hidden already when it fires.
void NotificationWidgetTest::first_pending_timer_hides_it()
{
    Host host;
    NotificationWidget& toast = *host.toast;
    toast.show_notification("first", "info", 100);
    toast.show_notification("second", "success", 60000);
    QCOMPARE(pending_timers(toast).size(), 2);
    QVERIFY(toast.isVisible());
    // The limit is far below 60000 ms, so only the 100 ms timer can have hidden the toast.
    QTRY_VERIFY_WITH_TIMEOUT(toast.isHidden(), 5000);
    const QList<QTimer*> left = pending_timers(toast);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first()->interval(), 60000);
    QVERIFY(left.first()->isSingleShot());
    QCOMPARE(toast.message_label->text(), QString("second"));
}

void NotificationWidgetTest::default_duration_is_three_seconds()
{
    Host host;
    host.toast->show_notification("hi");
    // No events are processed after the call, so the timer cannot have fired yet and the test need
    // not wait three seconds.
    const QList<QTimer*> pending = pending_timers(*host.toast);
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending.first()->interval(), 3000);
    QVERIFY(pending.first()->isSingleShot());
    QCOMPARE(host.toast->icon_label->text(), QString("\u2139"));
}

QTEST_MAIN(NotificationWidgetTest)
#include "NotificationWidgetTest.moc"
