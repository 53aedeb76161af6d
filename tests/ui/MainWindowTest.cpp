/*
 * Builds the real main window over a fake platform and checks what a user would see: texts,
 * colours, page switching, drive figures, the toast and the entrance. Tests that need a window
 * make their own Fixture, which fills in the platform, installs it as the override and only then
 * constructs the window, because the checks start from what the constructor read. Later changes go
 * into the fake platform or a window field, and reach the screen through a direct call or a timer
 * that is sped up. Small helpers turn rich text into plain text or formatted runs, so the checks
 * don't depend on the markup.
 */
#include "DataDirPlatform.h"
#include "MainWindow.h"
#include "ScreenArea.h"
#include "NotificationWidget.h"
#include "SpaceMapPage.h"
#include "StyleRules.h"
#include "Theme.h"
#include "UsageClock.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace sorvane;
using sorvane::testing::permission_denied_error;

namespace {

// 1024 cubed, so the "GB" in the expected texts means binary units. It is a double so that sizes
// such as 476.94 can be multiplied by it.
constexpr double kGib = 1073741824.0;

// Makes the figures for a drive from sizes in GiB. Used is total minus free after rounding, so the
// parts always add up to the total exactly. free must not exceed total, as the unsigned
// subtraction would wrap. Example: usage_gib(100, 30) gives 70 GiB used.
DiskUsage usage_gib(double total, double free)
{
    // A size like 476.94 GiB is not a whole number of bytes; llround takes the nearest one, where
    // a bare cast would cut the fraction off.
    const auto total_bytes = static_cast<std::uint64_t>(std::llround(total * kGib));
    const auto free_bytes = static_cast<std::uint64_t>(std::llround(free * kGib));
    return DiskUsage{total_bytes, total_bytes - free_bytes, free_bytes};
}

// A window over a fake system: the platform outlives the window, whose
// engine keeps a reference to it.
struct Fixture {
    QTemporaryDir data_dir;  // the program's folder, without logo.png unless a test puts one there
    DataDirPlatform platform;
    // Optional, because the override may begin only after set_up has finished with the platform,
    // not when the members are initialised.
    std::optional<ScopedPlatformOverride> use;
    // Declared last and so destroyed first, while the override, the platform and the folder are
    // still there.
    std::unique_ptr<MainWindow> window;

    explicit Fixture(const std::function<void(DataDirPlatform&)>& set_up = {})
    {
        platform.executable_dir = data_dir.path().toStdString();
        platform.drive_roots = std::vector<std::string>{"C:\\"};
        platform.disk_usage.emplace("C:\\", usage_gib(100, 50));
        if (set_up)
            set_up(platform);
        use.emplace(platform);
        // The offscreen screen is 800 x 600: the window would be fitted to it.
        ScreenArea::set_override(QRect(0, 0, 2560, 1600));
        window = std::make_unique<MainWindow>();
    }

    // Finds the sidebar by position, as the first item of the central widget's layout. A change of
    // that order breaks each test that uses it.
    QWidget* sidebar() const { return window->centralWidget()->layout()->itemAt(0)->widget(); }
    QLabel* label_with_text(const QString& text) const { return label_in(window.get(), text); }

    // Searches all descendants for an exact text match and returns the first, or nullptr when
    // there is none, so callers check the result before using it.
    static QLabel* label_in(QWidget* parent, const QString& text)
    {
        for (QLabel* label : parent->findChildren<QLabel*>())
            if (label->text() == text)
                return label;
        return nullptr;
    }
};

// One run of text in a single format. The colour is kept as "#rrggbb", ready to compare with a
// string.
struct Span {
    QString text;
    QString color;
    bool bold;
};

// The visible runs of a rich-text label, as the label draws them.
QList<Span> spans_of(const QString& rich_text)
{
    // Lets Qt parse the markup, then walks blocks and their fragments. A fragment ends where the
    // character format changes, so text in two colours gives two spans whatever tags produced it.
    QTextDocument doc;
    doc.setHtml(rich_text);
    QList<Span> spans;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Runs of nothing but white space are dropped, so a gap between two coloured parts
            // doesn't change the span count. The text of the other runs is kept untrimmed.
            if (fragment.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            spans << Span{fragment.text(), format.foreground().color().name(), format.fontWeight() >= QFont::Bold};
        }
    return spans;
}

// Text without tags comes through unchanged, so the same helper serves both the coloured figures
// and the plain "无法访问".
QString plain_text_of(const QString& rich_text)
{
    QTextDocument doc;
    doc.setHtml(rich_text);
    return doc.toPlainText();
}

// isChecked() adds 0 or 1. Counting all buttons catches a second one left checked, which looking
// at the expected button alone would miss.
int checked_count(const MainWindow& window)
{
    int n = 0;
    for (QPushButton* button : window.nav_buttons)
        n += button->isChecked();
    return n;
}

}  // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in _data is
// not a test: it supplies the rows for the slot with the same name without the suffix, so the two
// must be renamed together.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void window_title_and_sizes();
    void fields_are_named_and_start_as_documented();
    void sidebar_contents();
    void logo_when_shipped_and_glyph_without_it();
    void elevation_hint_data();
    void elevation_hint();
    void page_buttons_keep_exactly_one_checked();
    void usage_clock_text_data();
    void usage_clock_text();
    void usage_clock_ticks();
    void disk_info_thresholds_data();
    void disk_info_thresholds();
    void unreadable_drive_keeps_its_bar_then_recovers();
    void refresh_timer_refreshes();
    void disk_cards_three_to_a_row();
    void toast_in_the_lower_right_corner_of_the_window();
    void entrance_hides_then_shows_sidebar_before_pages();
    void styles_reach_the_window();
};

void MainWindowTest::window_title_and_sizes()
{
    Fixture f;
    MainWindow& w = *f.window;
    QCOMPARE(w.windowTitle(), QString("Sorvane"));
    QCOMPARE(w.minimumSize(), QSize(1400, 900));
    QCOMPARE(w.size(), QSize(1600, 1000));
    // Both sides are below the minimum, so Qt is expected to hold the window at 1400 x 900.
    w.resize(1000, 600);
    QCOMPARE(w.size(), QSize(1400, 900));
}

void MainWindowTest::fields_are_named_and_start_as_documented()
{
    Fixture f;
    MainWindow& w = *f.window;
    // Looking a child up by object name must give the very pointer that the field holds, so names
    // and fields can't drift apart.
    QCOMPARE(w.findChild<QStackedWidget*>("content_stack"), w.content_stack);
    QCOMPARE(w.findChild<QLabel*>("timer_label"), w.timer_label);
    QCOMPARE(w.findChild<QLabel*>("status_label"), w.status_label);
    QCOMPARE(w.findChild<NotificationWidget*>("notification"), w.notification);
    QCOMPARE(w.findChild<QTimer*>("usage_timer"), w.usage_timer);
    QCOMPARE(w.findChild<QTimer*>("refresh_timer"), w.refresh_timer);

    QVERIFY(w.scan_thread == nullptr);
    QVERIFY(w.clean_thread == nullptr);
    QCOMPARE(w.current_drive, std::string("C:\\"));
    QCOMPARE(w.content_stack->count(), 4);
    // The cast is there because QCOMPARE wants both sides to have the same type.
    QCOMPARE(w.content_stack->widget(3), static_cast<QWidget*>(w.space_map_page));
    QCOMPARE(w.content_stack->currentIndex(), 0);
    QCOMPARE(w.notification->parentWidget(), static_cast<QWidget*>(&w));
    QVERIFY(w.notification->isHidden());
    QVERIFY(w.usage_timer->isActive());
    QCOMPARE(w.usage_timer->interval(), 1000);
    QVERIFY(!w.usage_timer->isSingleShot());
    QVERIFY(w.refresh_timer->isActive());
    QCOMPARE(w.refresh_timer->interval(), 30000);
    QVERIFY(!w.refresh_timer->isSingleShot());
    // A tolerance of a minute, since time passes between building the window and this check.
    QVERIFY(qAbs(w.start_time.secsTo(QDateTime::currentDateTime())) < 60);
}

void MainWindowTest::sidebar_contents()
{
    Fixture f;
    MainWindow& w = *f.window;
    // Minimum and maximum are checked as well as the width: with all three equal, the layout can
    // neither stretch nor squeeze the sidebar.
    QCOMPARE(f.sidebar()->width(), 280);
    QCOMPARE(f.sidebar()->minimumWidth(), 280);
    QCOMPARE(f.sidebar()->maximumWidth(), 280);

    // By page: the space map is page 3, the About page keeps 2.
    const QStringList texts = {">>   系统概览", ">>   磁盘清理", ">>   关于设置", ">>   空间分布"};
    // nav_buttons is indexed by page number, which is not the order on screen: from top to bottom
    // the pages are 0, 1, 3, 2. Code that walks the layout must not use its position as a page
    // index.
    QCOMPARE(w.nav_buttons.size(), 4);
    // Top to bottom, the space map's button stands between the clean page's and About's.
    QList<QPushButton*> shown;
    // The layout holds other items besides buttons. widget() is null for a spacer and qobject_cast
    // gives null for null or another type, so just the buttons are collected.
    for (int i = 0; i < f.sidebar()->layout()->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(f.sidebar()->layout()->itemAt(i)->widget()))
            shown << b;
    QCOMPARE(shown, (QList<QPushButton*>{w.nav_buttons[0], w.nav_buttons[1], w.nav_buttons[3], w.nav_buttons[2]}));
    for (int i = 0; i < 4; ++i) {
        QPushButton* button = w.nav_buttons[i];
        QCOMPARE(button->text(), texts[i]);
        QVERIFY(button->isCheckable());
        QCOMPARE(button->isChecked(), i == 0);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(button->minimumHeight(), 50);
        QCOMPARE(button->parentWidget(), f.sidebar());
        const auto rules = style_rules::parse(button->styleSheet());
        QCOMPARE(rules["QPushButton"]["color"], QString("#555555"));
        // The alpha is written as 48 out of 255, a form that Qt style sheets accept in rgba().
        QCOMPARE(rules["QPushButton:hover"]["border"], QString("1px solid rgba(0, 255, 136, 48)"));
        QCOMPARE(rules["QPushButton:checked"]["background"],
                 QString("qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 rgba(0, 255, 136, 48), stop: 1 transparent)"));
        QCOMPARE(rules["QPushButton:checked"]["border-left"], QString("3px solid #00ff88"));
    }

    QCOMPARE(w.timer_label->text(), QString("⏱ 00:00:00"));
    // This check has to come first: a failed QVERIFY leaves the test, so the next line doesn't
    // dereference a null label.
    QVERIFY(f.label_with_text("NIMBRA STUDIO"));
    QCOMPARE(style_rules::parse(f.label_with_text("NIMBRA STUDIO")->styleSheet())["QLabel"]["color"],
             QString("rgba(0, 255, 136, 96)"));
    QVERIFY(f.label_with_text("v2.0.0"));
    QVERIFY(f.sidebar()->isAncestorOf(f.label_with_text("v2.0.0")));
    QVERIFY(f.sidebar()->isAncestorOf(w.timer_label));
    // Qt reads eight hex digits with the alpha first, while CSS puts it last, so such a colour is
    // easily misread. No widget in the sidebar may carry one; translucent colours are written as
    // rgba() instead.
    for (QWidget* child : f.sidebar()->findChildren<QWidget*>())
        QCOMPARE(style_rules::raw_eight_digit_colors(child->styleSheet()), QStringList());
}

// Three cases with different results: a readable logo.png shows as a picture and window icon, an
// unreadable one leaves the label empty, and the glyph stands in only when there is no file.
void MainWindowTest::logo_when_shipped_and_glyph_without_it()
{
    {
        Fixture f([](DataDirPlatform& p) {
            QImage logo(256, 128, QImage::Format_ARGB32);  // wide: the aspect ratio must survive
            logo.fill(QColor("#00ff88"));
            // A failed QVERIFY in here returns from the lambda alone; the test is marked as failed
            // but the Fixture is still built.
            QVERIFY(logo.save(QString::fromStdString(*p.executable_dir) + "/logo.png"));
        });
        auto* logo = f.window->findChild<QLabel*>("sidebar_logo");
        QVERIFY(logo);
        QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
        // 256 x 128 is 2:1, so a width of 90 must come with a height of 45. A square result would
        // mean that the picture was stretched.
        QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(90, 45));
        QVERIFY(logo->text().isEmpty());
        QVERIFY(!f.window->windowIcon().isNull());
    }
    {
        Fixture f([](DataDirPlatform& p) {
            QFile broken(QString::fromStdString(*p.executable_dir) + "/logo.png");
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // The data reaches the disk when broken is destroyed at the end of the lambda, which
            // is before the window looks for the file.
            broken.write("not an image");
        });
        auto* logo = f.window->findChild<QLabel*>("sidebar_logo");
        QVERIFY(logo);
        QVERIFY(logo->text().isEmpty());
        QVERIFY(logo->pixmap(Qt::ReturnByValue).isNull());
    }
    {
        // No set_up, so the temporary folder is empty and the window finds no logo.png.
        Fixture f;
        auto* logo = f.window->findChild<QLabel*>("sidebar_logo");
        QVERIFY(logo);
        QCOMPARE(logo->text(), QString("◆"));
        QVERIFY(logo->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(style_rules::parse(logo->styleSheet())["QLabel"]["font-size"], QString("48px"));
        QVERIFY(f.window->windowIcon().isNull());
    }
}

void MainWindowTest::elevation_hint_data()
{
    QTest::addColumn<int>("query");  // 1 elevated, 0 not elevated, -1 the query fails
    QTest::addColumn<bool>("is_admin");
    QTest::addColumn<QString>("status");
    QTest::newRow("elevated") << 1 << true << "就绪 - 请选择清理项目并点击扫描";
    QTest::newRow("not elevated") << 0 << false << "建议以管理员身份运行以获得完整功能";
    // A failed query leaves is_admin false, as for "not elevated", but the status keeps the
    // ordinary ready text: the advice to run as administrator appears only when the answer is a
    // definite no.
    QTest::newRow("query fails") << -1 << false << "就绪 - 请选择清理项目并点击扫描";
}

void MainWindowTest::elevation_hint()
{
    QFETCH(int, query);
    QFETCH(bool, is_admin);
    QFETCH(QString, status);
    // The answer is set before the window is built, as the flag and the text are checked straight
    // after construction. elevated takes either a bool or an error.
    Fixture f([query](DataDirPlatform& p) {
        if (query < 0)
            p.elevated.emplace(permission_denied_error("IsUserAnAdmin"));
        else
            p.elevated.emplace(query == 1);
    });
    QCOMPARE(f.window->is_admin, is_admin);
    QCOMPARE(f.window->status_label->text(), status);
    // The hint keeps the label's ready look.
    const auto ready = style_rules::parse(f.window->status_label->styleSheet())["QLabel"];
    QCOMPARE(ready["color"], QString("#666666"));
    QCOMPARE(ready["background-color"], QString("#0a0a0a"));
    QCOMPARE(ready["border"], QString("1px solid #1a1a1a"));
    QCOMPARE(f.window->status_label->alignment(), Qt::AlignCenter);
}

void MainWindowTest::page_buttons_keep_exactly_one_checked()
{
    Fixture f;
    MainWindow& w = *f.window;
    w.show();
    // Clicks, including one on the button of the page already shown.
    for (int index : {1, 1, 2, 0, 0, 2, 3, 3, 1}) {
        QTest::mouseClick(w.nav_buttons[index], Qt::LeftButton);
        QCOMPARE(w.content_stack->currentIndex(), index);
        // The repeats in the list matter. A plain checkable button goes off when clicked twice in
        // a row, so after 1, 1 there could be none checked; the button of the current page must
        // stay on.
        QCOMPARE(checked_count(w), 1);
        QVERIFY(w.nav_buttons[index]->isChecked());
    }
    // Called by the pages and the controller.
    w.switch_page(0);
    QCOMPARE(w.content_stack->currentIndex(), 0);
    QVERIFY(w.nav_buttons[0]->isChecked());
    QCOMPARE(checked_count(w), 1);
    // Valid pages are 0 to 3. An index beyond either end must change neither the page nor the
    // checked button.
    w.switch_page(5);
    w.switch_page(-1);
    QCOMPARE(w.content_stack->currentIndex(), 0);
    QVERIFY(w.nav_buttons[0]->isChecked());
    QCOMPARE(checked_count(w), 1);
}

void MainWindowTest::usage_clock_text_data()
{
    QTest::addColumn<qint64>("elapsed_ms");
    QTest::addColumn<QString>("text");
    // The value is wrapped in qint64() because Qt Test requires a cell to have exactly the type
    // its column was declared with.
    QTest::newRow("start") << qint64(0) << "⏱ 00:00:00";
    QTest::newRow("under a second") << qint64(999) << "⏱ 00:00:00";
    // Fractions of a second are cut off, not rounded: 3599.9 s still reads 00:59:59 and not
    // 01:00:00.
    QTest::newRow("59 min 59.9 s") << qint64(3599900) << "⏱ 00:59:59";
    QTest::newRow("one hour") << qint64(3600000) << "⏱ 01:00:00";
    QTest::newRow("last second of a day") << qint64(86399999) << "⏱ 23:59:59";
    // The day part appears from exactly 24 hours on; one millisecond less, in the row above, still
    // shows hours alone.
    QTest::newRow("one day") << qint64(86400000) << "⏱ 1天 00:00:00";
    // 26 h 3 min 4 s is 93784 s. One day of 86400 s comes off, leaving 7384 s, which is 02:03:04.
    QTest::newRow("1 d 2 h 3 min 4 s") << qint64(((26 * 60 + 3) * 60 + 4) * 1000LL) << "⏱ 1天 02:03:04";
    QTest::newRow("days are not padded") << qint64(12 * 86400000LL + 5000) << "⏱ 12天 00:00:05";
    // A negative span, as when the system clock is moved back after the start, shows as zero.
    QTest::newRow("clock set back") << qint64(-1000) << "⏱ 00:00:00";
}

void MainWindowTest::usage_clock_text()
{
    QFETCH(qint64, elapsed_ms);
    QFETCH(QString, text);
    // Needs the namespace in front, because inside this class the bare name means the test slot.
    QCOMPARE(sorvane::usage_clock_text(elapsed_ms), text);
}

void MainWindowTest::usage_clock_ticks()
{
    Fixture f;
    MainWindow& w = *f.window;
    // Moving the start back stands in for waiting: 3600 + 120 + 3 s is 1 h 2 min 3 s. The label is
    // worked out from start_time at each update, so no ticks need to be counted.
    w.start_time = QDateTime::currentDateTime().addSecs(-(3600 + 120 + 3));
    w.update_usage_timer();
    QCOMPARE(w.timer_label->text(), QString("⏱ 01:02:03"));
    // The repeating timer drives it: sped up here instead of waiting a second.
    w.start_time = QDateTime::currentDateTime().addSecs(-(86400 + 7));
    w.usage_timer->setInterval(10);
    // QTRY_COMPARE runs the event loop while it waits, so the timer can fire. 86407 s is one day
    // and 7 s; the text holds for up to a second, long enough for a 10 ms tick to show it.
    QTRY_COMPARE(w.timer_label->text(), QString("⏱ 1天 00:00:07"));
}

// The colour depends on the free share: above 30% is #00f5d4, above 10% up to and including 30% is
// #fbbf24, and 10% or less is #ef4444. The bar shows the used share as a whole percentage, rounded
// down.
void MainWindowTest::disk_info_thresholds_data()
{
    QTest::addColumn<double>("total_gib");
    QTest::addColumn<double>("free_gib");
    QTest::addColumn<QString>("color");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("text");
    // 139 of 200 GiB used is 69.5%, and the bar shows 69.
    QTest::newRow("30.5% free") << 200.0 << 61.0 << "#00f5d4" << 69 << "61.0 GB 可用 / 200.0 GB 总计";
    QTest::newRow("exactly 30% free") << 100.0 << 30.0 << "#fbbf24" << 70 << "30.0 GB 可用 / 100.0 GB 总计";
    QTest::newRow("10.5% free") << 200.0 << 21.0 << "#fbbf24" << 89 << "21.0 GB 可用 / 200.0 GB 总计";
    QTest::newRow("exactly 10% free") << 100.0 << 10.0 << "#ef4444" << 90 << "10.0 GB 可用 / 100.0 GB 总计";
    // 99.9% used gives 99, so rounding never makes a drive with space left look full.
    QTest::newRow("99.9% used") << 1000.0 << 1.0 << "#ef4444" << 99 << "1.0 GB 可用 / 1000.0 GB 总计";
    // 353.5 of 476.94 is 74.1% used, so the bar is at 74. The sizes are rounded to one decimal
    // separately: 123.44 reads 123.4 and 476.94 reads 476.9.
    QTest::newRow("one decimal") << 476.94 << 123.44 << "#fbbf24" << 74 << "123.4 GB 可用 / 476.9 GB 总计";
    QTest::newRow("empty drive") << 64.0 << 64.0 << "#00f5d4" << 0 << "64.0 GB 可用 / 64.0 GB 总计";
    QTest::newRow("full drive") << 64.0 << 0.0 << "#ef4444" << 100 << "0.0 GB 可用 / 64.0 GB 总计";
}

void MainWindowTest::disk_info_thresholds()
{
    QFETCH(double, total_gib);
    QFETCH(double, free_gib);
    QFETCH(QString, color);
    QFETCH(int, bar);
    QFETCH(QString, text);
    Fixture f([&](DataDirPlatform& p) {
        // The row's figures go to D:, leaving the Fixture's entry for C: as it is.
        p.drive_roots = std::vector<std::string>{"C:\\", "D:\\"};
        p.disk_usage.emplace("D:\\", usage_gib(total_gib, free_gib));
    });
    QLabel* info = f.window->disk_info_labels.at("D:\\");
    QCOMPARE(f.window->disk_progress_bars.at("D:\\")->value(), bar);
    QCOMPARE(plain_text_of(info->text()), text);
    QCOMPARE(info->textFormat(), Qt::AutoText);
    // With AutoText the label itself decides whether its text is markup, so the text must be
    // recognisable as such or the tags would show.
    QVERIFY(Qt::mightBeRichText(info->text()));
    const QList<Span> spans = spans_of(info->text());
    // The count is checked before indexing: one span for the free figure, one for the rest.
    QCOMPARE(spans.size(), 2);
    // Words 0 and 1 of the expected text, for example "61.0 GB" from "61.0 GB 可用 / 200.0 GB 总计".
    QCOMPARE(spans[0].text, text.section(' ', 0, 1));  // "<free> GB"
    QCOMPARE(spans[0].color, color);
    QVERIFY(spans[0].bold);
    QCOMPARE(spans[1].color, QString("#555555"));
    QVERIFY(!spans[1].bold);
}

void MainWindowTest::unreadable_drive_keeps_its_bar_then_recovers()
{
    Fixture f([](DataDirPlatform& p) {
        p.drive_roots = std::vector<std::string>{"C:\\", "D:\\"};
        p.disk_usage.emplace("D:\\", usage_gib(100, 50));
        // C: starts with 70% used, which differs from the Fixture's 50, so a bar that keeps its
        // old value can be told from one that was reset.
        p.disk_usage.insert_or_assign("C:\\", usage_gib(100, 30));
    });
    MainWindow& w = *f.window;
    QProgressBar* c_bar = w.disk_progress_bars.at("C:\\");
    QLabel* c_info = w.disk_info_labels.at("C:\\");
    QCOMPARE(c_bar->value(), 70);

    struct Step {
        std::optional<DiskUsage> c_usage;  // nullopt: the query fails
        QString c_text;
        int c_bar;
    };
    // Steps run in order on one window. A failed query and a total of zero, which allows no
    // percentage, both replace the text but leave the bar at 70. The next good figures, 40 of 100
    // used, bring back both.
    const Step steps[] = {
        {std::nullopt, "无法访问", 70},
        {usage_gib(0, 0), "无法访问", 70},
        {usage_gib(100, 60), "60.0 GB 可用 / 100.0 GB 总计", 40},
    };
    double d_free = 50;
    for (const Step& step : steps) {
        if (step.c_usage)
            f.platform.disk_usage.insert_or_assign("C:\\", *step.c_usage);
        else
            f.platform.disk_usage.insert_or_assign("C:\\", permission_denied_error("C:\\"));
        d_free -= 10;  // the other drive goes on being refreshed
        f.platform.disk_usage.insert_or_assign("D:\\", usage_gib(100, d_free));
        w.update_disk_info();
        QCOMPARE(plain_text_of(c_info->text()), step.c_text);
        QCOMPARE(c_bar->value(), step.c_bar);
        // D: goes from 60 to 70 to 80 over the three steps, so trouble with C: must not stop the
        // loop over the drives.
        QCOMPARE(w.disk_progress_bars.at("D:\\")->value(), int(100 - d_free));
    }
    QVERIFY(Qt::mightBeRichText(c_info->text()));  // figures again, with their colours

    // A drive without a card is passed over.
    w.disk_info_labels.erase("D:\\");
    w.disk_progress_bars.erase("D:\\");
    w.update_disk_info();
    // With the entries for D: gone, the update must still run through and leave C: right.
    QCOMPARE(c_bar->value(), 40);
}

void MainWindowTest::refresh_timer_refreshes()
{
    Fixture f;
    MainWindow& w = *f.window;
    QCOMPARE(w.disk_progress_bars.at("C:\\")->value(), 50);
    f.platform.disk_usage.insert_or_assign("C:\\", usage_gib(100, 20));
    w.refresh_timer->setInterval(10);  // instead of waiting 30 s
    // The test doesn't call update_disk_info itself, so the change from 50 to 80 has to come
    // through the timer.
    QTRY_COMPARE(w.disk_progress_bars.at("C:\\")->value(), 80);
    QCOMPARE(plain_text_of(w.disk_info_labels.at("C:\\")->text()), QString("20.0 GB 可用 / 100.0 GB 总计"));
}

void MainWindowTest::disk_cards_three_to_a_row()
{
    Fixture f([](DataDirPlatform& p) {
        p.drive_roots = std::vector<std::string>{"C:\\", "D:\\", "E:\\", "F:\\"};
        for (const char* root : {"D:\\", "E:\\", "F:\\"})
            p.disk_usage.emplace(root, usage_gib(10, 5));
    });
    MainWindow& w = *f.window;
    QCOMPARE(w.disk_progress_bars.size(), std::size_t(4));
    QCOMPARE(w.disk_info_labels.size(), std::size_t(4));
    // Row and column for each drive in order: the fourth one starts the second row.
    const std::pair<int, int> cells[] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}};
    int i = 0;
    for (const char* root : {"C:\\", "D:\\", "E:\\", "F:\\"}) {
        QProgressBar* bar = w.disk_progress_bars.at(root);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QVERIFY(!bar->isTextVisible());
        // The bar's parent is taken as the card, and the checks below require the info label and
        // the title to be inside that same card.
        QWidget* card = bar->parentWidget();
        QCOMPARE(QString(card->metaObject()->className()), QString("GlowCard"));
        QCOMPARE(w.disk_info_labels.at(root)->parentWidget(), card);
        QVERIFY(Fixture::label_in(card, QString("磁盘 ") + root));
        auto* grid = qobject_cast<QGridLayout*>(card->parentWidget()->layout());
        QVERIFY(grid);
        int row, column, rows, columns;
        // Gives the cell through the four out parameters; the spans are fetched because the call
        // demands them, but are not compared.
        grid->getItemPosition(grid->indexOf(card), &row, &column, &rows, &columns);
        QCOMPARE(std::make_pair(row, column), cells[i++]);
    }
}

void MainWindowTest::toast_in_the_lower_right_corner_of_the_window()
{
    Fixture f;
    MainWindow& w = *f.window;
    w.show();
    w.show_notification("正在切换到 D:\\ 盘清理界面...");
    NotificationWidget* toast = w.notification;
    QVERIFY(toast->isVisible());
    QCOMPARE(toast->message_label->text(), QString("正在切换到 D:\\ 盘清理界面..."));
    QCOMPARE(toast->icon_label->text(), QString("\u2139"));
    // The toast is a child of the window, so pos() is in window coordinates. With the window at
    // 1600 x 1000, its right and bottom edges lie 30 pixels from the window's.
    QCOMPARE(toast->pos(), QPoint(1600 - toast->width() - 30, 1000 - toast->height() - 30));
    w.show_notification("清理失败", "error", 5000);
    // Read through the pointer taken before the second message: the same widget is used again with
    // a new icon, not replaced.
    QCOMPARE(toast->icon_label->text(), QString("\u2717"));
    QCOMPARE(toast->findChildren<QTimer*>().size(), 2);
}

void MainWindowTest::entrance_hides_then_shows_sidebar_before_pages()
{
    Fixture f;
    MainWindow& w = *f.window;
    QWidget* sidebar = f.sidebar();

    // Records the order in which the two parts go and come back.
    struct VisibilityLog : QObject {
        QStringList events;
        // Only listens: returning false lets the event go on to the widget. The entries use the
        // object name, so the expected list relies on "sidebar" and "content_stack".
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                events << (event->type() == QEvent::Show ? "show " : "hide ") + watched->objectName();
            return false;
        }
    } log;
    // log is destroyed before the window, and Qt drops an event filter by itself when its object
    // goes.
    sidebar->installEventFilter(&log);
    w.content_stack->installEventFilter(&log);
    const QStringList entrance = {"hide sidebar", "hide content_stack", "show sidebar", "show content_stack"};

    // The window plays it by itself once, shortly after it was built.
    w.show();
    // Showing the window sends Show events to both parts as well. They are cleared so that what
    // follows belongs to the entrance alone.
    log.events.clear();
    QTRY_COMPARE(log.events, entrance);
    QVERIFY(sidebar->isVisible() && w.content_stack->isVisible());

    log.events.clear();
    w.play_entrance_animation();
    // Both parts are hidden by the time the call returns; they come back later, through the event
    // loop.
    QVERIFY(sidebar->isHidden());
    QVERIFY(w.content_stack->isHidden());
    QTRY_COMPARE(log.events, entrance);
    QVERIFY(sidebar->isVisible() && w.content_stack->isVisible());
}

void MainWindowTest::styles_reach_the_window()
{
    Fixture f;
    MainWindow& w = *f.window;
    QCOMPARE(w.styleSheet(), theme::global_style_sheet());
    // Checks painted pixels, because a style sheet can be set and still not reach a child. grab()
    // renders the window without it being shown.
    const QImage shot = w.grab().toImage();
    // Empty space of the sidebar and of the dashboard.
    QVERIFY2(style_rules::close_to(shot.pixelColor(140, 600), QColor("#0a0a0a"), 1),
             qPrintable(shot.pixelColor(140, 600).name()));
    QVERIFY2(style_rules::close_to(shot.pixelColor(1000, 900), QColor("#0d0d0d"), 1),
             qPrintable(shot.pixelColor(1000, 900).name()));
    // The sidebar's right edge line.
    QVERIFY2(style_rules::close_to(shot.pixelColor(279, 600), QColor("#1a1a1a"), 1),
             qPrintable(shot.pixelColor(279, 600).name()));
}

// Supplies main() with an application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
