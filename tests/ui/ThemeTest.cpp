/*
 * Checks the colour helpers and the global style sheet of the theme, first as text and in one case
 * as pixels drawn by Qt. The conversion of eight-digit colours comes first, because the palette,
 * gradient and sheet checks expect its rgba() form. Sheets are taken apart with style_rules, so a
 * check names a selector and a property instead of searching raw text. The tests share no state
 * and can run in any order.
 */
#include "StyleRules.h"
#include "Theme.h"

#include <QtTest>
#include <QWidget>

using namespace sorvane;

class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    void qss_color_converts_eight_digit_colors_data();
    void qss_color_converts_eight_digit_colors();
    void every_eight_digit_palette_entry_is_well_formed();
    void qt_reads_the_converted_opacity_as_opacity();
    void horizontal_gradient_runs_left_to_right();
    void global_sheet_rules();
};

void ThemeTest::qss_color_converts_eight_digit_colors_data()
{
    // Qt Test pairs this function with the test of the same name without "_data" and runs that
    // test once for each row.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The digits are read in pairs: 00, ff, 88 and 60 become 0, 255, 136 and 6 * 16 = 96. The
    // opacity stays on the 0 to 255 scale and is not turned into a fraction.
    QTest::newRow("accent at 0x60") << "#00ff8860" << "rgba(0, 255, 136, 96)";
    QTest::newRow("accent at 0x10") << "#00ff8810" << "rgba(0, 255, 136, 16)";
    QTest::newRow("warning at 0x40") << "#ffaa0040" << "rgba(255, 170, 0, 64)";
    QTest::newRow("upper-case digits") << "#FFAA00FF" << "rgba(255, 170, 0, 255)";
    QTest::newRow("transparent end") << "#60a5fa00" << "rgba(96, 165, 250, 0)";
    // The two formed at run time by appending the opacity.
    QTest::newRow("category panel border") << QString("#00f5d4") + "40" << "rgba(0, 245, 212, 64)";
    // The explicit QString makes + join texts; two plain literals could not be added.
    QTest::newRow("error toast border") << QString("#ff4444") + "60" << "rgba(255, 68, 68, 96)";
    // Everything else passes unchanged.
    QTest::newRow("six digits") << "#00ff88" << "#00ff88";
    QTest::newRow("name") << "transparent" << "transparent";
    QTest::newRow("rgba fill") << "rgba(0, 255, 136, 0.15)" << "rgba(0, 255, 136, 0.15)";
    // This row and the next are as long as a valid colour, so length alone must not decide. The
    // sign matters because Qt's number parsing would accept "+6" as a value.
    QTest::newRow("not hex") << "#00ff886g" << "#00ff886g";
    QTest::newRow("sign inside") << "#00ff88+6" << "#00ff88+6";
    QTest::newRow("no hash") << "000ff8860" << "000ff8860";
    // Nine digits must not be cut down to the first eight.
    QTest::newRow("nine digits") << "#00ff88600" << "#00ff88600";
    QTest::newRow("empty") << "" << "";
}

void ThemeTest::qss_color_converts_eight_digit_colors()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(theme::qss_color(input), expected);
}

void ThemeTest::every_eight_digit_palette_entry_is_well_formed()
{
    using namespace theme;
    // Texts the helper does not recognise come back unchanged, so an entry with a wrong digit or
    // length would still begin with "#" and fail by name.
    const char* const entries[] = {kAccent10, kAccent15, kAccent20,      kAccent30,     kAccent40,  kAccent60,
                                   kSecondAccent20, kSizeMedium20, kWarning10, kWarning40, kWarning60};
    for (const char* entry : entries)
        QVERIFY2(qss_color(entry).startsWith("rgba("), entry);
}

// Guards the reason the helper exists: drawn over black, the accent at
// opacity 0x60 must come out at about 96/255 of its brightness.
void ThemeTest::qt_reads_the_converted_opacity_as_opacity()
{
    // Over black, a channel comes out as its value times 96 / 255: green 255 gives 96 and blue 136
    // gives about 51. Passed on unconverted, "#00ff8860" would have its leading 00 read as the
    // opacity and the patch would stay black.
    QWidget host;
    host.setStyleSheet("background-color: #000000;");
    host.resize(40, 40);
    auto* patch = new QWidget(&host);
    patch->setGeometry(0, 0, 40, 40);
    patch->setStyleSheet(QString("QWidget { background-color: %1; }").arg(theme::qss_color("#00ff8860")));
    const QColor drawn = host.grab().toImage().pixelColor(20, 20);
    QVERIFY2(style_rules::close_to(drawn, QColor(0, 96, 51), 4), qPrintable(drawn.name()));
}

void ThemeTest::horizontal_gradient_runs_left_to_right()
{
    // Both ends pass through the conversion: 0x30 becomes 48, while the name "transparent" is
    // kept. Only x changes between the two points, which makes the gradient horizontal.
    QCOMPARE(theme::horizontal_gradient("#00ff8830", "transparent"),
             QString("qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 rgba(0, 255, 136, 48), stop: 1 transparent)"));
}

void ThemeTest::global_sheet_rules()
{
    const QString sheet = theme::global_style_sheet();
    QCOMPARE(style_rules::raw_eight_digit_colors(sheet), QStringList());
    // Looking up a selector or property that is missing gives an empty text, so a dropped rule
    // fails its comparison instead of being skipped.
    const auto rules = style_rules::parse(sheet);
    QCOMPARE(rules["QMainWindow"]["background-color"], QString("#050505"));
    QCOMPARE(rules["QWidget"]["font-family"], QString("\"Microsoft YaHei\", \"Segoe UI\", sans-serif"));
    const auto bar = rules["QScrollBar:vertical"];
    QCOMPARE(bar["background"], QString("#0a0a0a"));
    QCOMPARE(bar["width"], QString("6px"));
    QCOMPARE(bar["border-radius"], QString("3px"));
    const auto handle = rules["QScrollBar::handle:vertical"];
    // 64 is opacity 0x40 at rest, and the hover rule below raises it to 96, or 0x60.
    QCOMPARE(handle["background"], QString("rgba(0, 255, 136, 64)"));
    QCOMPARE(handle["min-height"], QString("30px"));
    QCOMPARE(rules["QScrollBar::handle:vertical:hover"]["background"], QString("rgba(0, 255, 136, 96)"));
    // Zero height takes away the arrow buttons at both ends of the bar.
    QCOMPARE(rules["QScrollBar::add-line:vertical"]["height"], QString("0px"));
    QCOMPARE(rules["QScrollBar::sub-line:vertical"]["height"], QString("0px"));
    const auto tip = rules["QToolTip"];
    QCOMPARE(tip["background-color"], QString("#0a0a0a"));
    QCOMPARE(tip["color"], QString("#00ff88"));
    QCOMPARE(tip["border"], QString("1px solid rgba(0, 255, 136, 96)"));
    QCOMPARE(tip["border-radius"], QString("6px"));
    QCOMPARE(tip["padding"], QString("8px"));
    QCOMPARE(tip["font-size"], QString("12px"));
    // Horizontal scroll bars keep the toolkit's look.
    QVERIFY(!sheet.contains("horizontal"));
}

QTEST_MAIN(ThemeTest)
#include "ThemeTest.moc"
