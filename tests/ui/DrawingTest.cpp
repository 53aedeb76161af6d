// What the window draws where a style sheet alone would not say it: the
// version badge's size, the separator lines' colour, the drive selector's
// arrow. Checked on the pixels of the drawn widgets.
#include "DriveSelector.h"
#include "StyleRules.h"
#include "WindowFixture.h"

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

using namespace sorvane;
using style_rules::close_to;
using window_fixture::Fixture;

namespace {

// How many pixels of each row of `area` in `image` are close to `color`.
QList<int> matching_per_row(const QImage& image, const QRect& area, const QColor& color)
{
    QList<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int n = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            if (close_to(image.pixelColor(x, y), color, 40))
                ++n;
        rows << n;
    }
    return rows;
}

}  // namespace

class DrawingTest : public QObject {
    Q_OBJECT
private slots:
    void the_version_badge_keeps_its_own_height();
    void separators_draw_in_the_line_colour();
    void the_drive_selector_draws_an_arrow_data();
    void the_drive_selector_draws_an_arrow();
};

void DrawingTest::the_version_badge_keeps_its_own_height()
{
    Fixture f;
    f.window->show();
    f.window->switch_page(2);
    auto* badge = f.window->content_stack->widget(2)->findChild<QLabel*>("version_badge");
    QVERIFY(badge);
    QTRY_VERIFY(badge->isVisible());
    QWidget* header = badge->parentWidget();
    QVERIFY(header->height() > badge->sizeHint().height() + 20);  // room it must not take
    QCOMPARE(badge->height(), badge->sizeHint().height());
    QVERIFY2(qAbs(badge->geometry().center().y() - header->rect().center().y()) <= 1,
             qPrintable(QString("badge centre %1, header centre %2")
                            .arg(badge->geometry().center().y())
                            .arg(header->rect().center().y())));
}

void DrawingTest::separators_draw_in_the_line_colour()
{
    Fixture f;
    f.window->show();
    f.window->switch_page(2);  // the About page has one too
    QTRY_VERIFY(f.window->content_stack->widget(2)->isVisible());
    int separators = 0;
    for (QFrame* frame : f.window->findChildren<QFrame*>()) {
        if (frame->frameShape() != QFrame::HLine)
            continue;
        ++separators;
        const QImage shot = frame->grab().toImage();
        QVERIFY(!shot.isNull() && shot.width() > 10);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); x += 7)
                QVERIFY2(close_to(shot.pixelColor(x, y), QColor("#1a1a1a"), 1),
                         qPrintable(QString("%1 at (%2, %3) in a separator of height %4")
                                        .arg(shot.pixelColor(x, y).name())
                                        .arg(x)
                                        .arg(y)
                                        .arg(shot.height())));
    }
    QVERIFY(separators >= 3);  // two in the sidebar, one on the About page
}

void DrawingTest::the_drive_selector_draws_an_arrow_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("color");
    QTest::newRow("ready") << true << "#00ff88";
    QTest::newRow("while a task runs") << false << "#444444";
}

void DrawingTest::the_drive_selector_draws_an_arrow()
{
    QFETCH(bool, enabled);
    QFETCH(QString, color);
    Fixture f;
    f.window->show();
    f.window->switch_page(1);
    auto* selector = qobject_cast<DriveSelector*>(f.window->drive_combo);
    QVERIFY(selector);
    selector->setEnabled(enabled);
    const QRect arrow = selector->arrow_rect();
    QVERIFY(selector->rect().contains(arrow));
    QVERIFY(arrow.left() > selector->width() / 2);  // at the end, where a selector has it
    const QList<int> rows = matching_per_row(selector->grab().toImage(), arrow, QColor(color));
    // A triangle pointing down: wide at the top, narrowing to a point.
    QVERIFY2(rows.first() >= arrow.width() - 2, qPrintable(QString::number(rows.first())));
    QVERIFY2(rows.last() <= 3, qPrintable(QString::number(rows.last())));
    QVERIFY(std::is_sorted(rows.rbegin(), rows.rend()));
}

QTEST_MAIN(DrawingTest)
#include "DrawingTest.moc"
