/*
 * Checks the look of the buttons and cards, and where resource files are looked for. Looks are
 * tested in two ways: as text, by parsing a widget's style sheet into properties per selector, and
 * as paint, by grabbing the widget into an image and reading single pixels. A test with a _data
 * partner runs once for each row of its table. The path tests put a platform of their own in place
 * before they ask for a path.
 */
#include "AnimatedButton.h"
#include "DataDirPlatform.h"
#include "GlowCard.h"
#include "ResourcePath.h"
#include "StyleRules.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace sorvane;
using style_rules::close_to;

namespace {

// grab() paints the widget off screen, so it need not be shown, but it must have its size by then.
// Buttons are passed without text, which would otherwise cover the centre.
QColor centre_pixel(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Compared as text with what parse() returns, which splits at the first colon and collapses
// whitespace: the gradient keeps its own colons and must match in every space.
const QString kPrimaryGradient =
    "qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #00ff88, stop: 1 #00cc6a)";

}  // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void button_looks_data();
    void button_looks();
    void unknown_look_is_primary_but_keeps_its_name();
    void every_look_is_greyed_when_disabled_data();
    void every_look_is_greyed_when_disabled();
    void pointer_rounds_the_corners_data();
    void pointer_rounds_the_corners();
    void glow_card_is_known_to_qt_by_its_own_name();
    void glow_card_border_follows_its_colour();
    void glow_card_paints_its_surface();
    void resource_path_joins_the_program_folder();
    void resource_path_falls_back_to_the_working_directory();
};

void WidgetsTest::button_looks_data()
{
    // Rows stream their values in column order. An empty hover_color means the hover rule must set
    // no text colour; an empty hover_border is simply not compared.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("padding");
    QTest::addColumn<QString>("hover_background");
    QTest::addColumn<QString>("hover_color");  // text, and border colour for the outlined looks
    QTest::addColumn<QString>("hover_border");

    QTest::newRow("primary") << "primary" << kPrimaryGradient << "#000000" << "none" << "16px bold" << "15px 35px"
                             << "qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #00ff99, stop: 1 #00dd77)"
                             << "" << "2px solid #00ff88";
    QTest::newRow("secondary") << "secondary" << "transparent" << "#00ff88" << "2px solid #00ff88" << "16px bold"
                               << "15px 35px" << "rgba(0, 255, 136, 0.15)" << "#00ff99" << "";
    QTest::newRow("danger") << "danger" << "transparent" << "#ff4444" << "2px solid #ff4444" << "16px bold"
                            << "15px 35px" << "rgba(255, 68, 68, 0.15)" << "#ff6666" << "";
    QTest::newRow("ghost") << "ghost" << "transparent" << "#00ff88" << "1px solid #00ff88" << "14px normal"
                           << "10px 25px" << "rgba(0, 255, 136, 0.1)" << "#00ff99" << "";
}

void WidgetsTest::button_looks()
{
    QFETCH(QString, type);
    QFETCH(QString, background);
    QFETCH(QString, color);
    QFETCH(QString, border);
    QFETCH(QString, font);
    QFETCH(QString, padding);
    QFETCH(QString, hover_background);
    QFETCH(QString, hover_color);
    QFETCH(QString, hover_border);

    AnimatedButton button("OK", nullptr, type);
    QCOMPARE(button.button_type, type);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button.minimumHeight(), 50);
    QCOMPARE(button.text(), QString("OK"));
    QCOMPARE(style_rules::raw_eight_digit_colors(button.styleSheet()), QStringList());

    // Being const, the maps return an empty value for a missing selector or property and insert
    // nothing, so a missing rule fails the comparison and the contains() checks below still speak
    // for the sheet.
    const auto rules = style_rules::parse(button.styleSheet());
    const auto normal = rules["QPushButton"];
    QCOMPARE(normal["background"], background);
    QCOMPARE(normal["color"], color);
    QCOMPARE(normal["border"], border);
    QCOMPARE(normal["border-radius"], QString("12px"));
    QCOMPARE(normal["font-size"] + " " + normal["font-weight"], font);
    QCOMPARE(normal["padding"], padding);

    const auto hover = rules["QPushButton:hover"];
    QCOMPARE(hover["background"], hover_background);
    if (!hover_color.isEmpty()) {
        QCOMPARE(hover["color"], hover_color);
        QCOMPARE(hover["border-color"], hover_color);
    } else {
        QVERIFY(!hover.contains("color"));
    }
    if (!hover_border.isEmpty())
        QCOMPARE(hover["border"], hover_border);

    const bool primary = type == "primary";
    QCOMPARE(rules.contains("QPushButton:pressed"), primary);
    // Every look greys out when disabled: an idle "停止" must not look ready.
    QVERIFY(rules.contains("QPushButton:disabled"));
    if (!primary) {
        const auto disabled = rules["QPushButton:disabled"];
        QCOMPARE(disabled["color"], QString("#444444"));
        QCOMPARE(disabled["border-color"], QString("#333333"));
        QCOMPARE(disabled["background"], QString("transparent"));
        const QString sheet = button.styleSheet();
        // The order decides between equally strong selectors. indexOf() gives -1 for a missing
        // text, which would pass as earlier, but the hover background compared above shows that
        // the rule is there.
        QVERIFY(sheet.indexOf(":hover") < sheet.indexOf(":disabled"));
    }
    if (primary) {
        QCOMPARE(rules["QPushButton:pressed"]["background"],
                 QString("qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #00dd77, stop: 1 #00bb55)"));
        const auto disabled = rules["QPushButton:disabled"];
        QCOMPARE(disabled["background"], QString("#1a1a1a"));
        QCOMPARE(disabled["color"], QString("#444444"));
        QCOMPARE(disabled["border"], QString("1px solid #333333"));
        // The rules come in the order normal, hover, pressed, disabled: a later one wins.
        const QString sheet = button.styleSheet();
        QVERIFY(sheet.indexOf(":hover") < sheet.indexOf(":pressed"));
        QVERIFY(sheet.indexOf(":pressed") < sheet.indexOf(":disabled"));
    }
}

// An unknown type takes the primary sheet while button_type keeps the text it was given. The paint
// is checked on a disabled button, whose surface is one flat colour instead of a gradient.
void WidgetsTest::unknown_look_is_primary_but_keeps_its_name()
{
    AnimatedButton unknown("X", nullptr, "neon");
    AnimatedButton primary("X", nullptr, "primary");
    AnimatedButton defaulted("X");
    QCOMPARE(unknown.button_type, QString("neon"));
    QCOMPARE(defaulted.button_type, QString("primary"));
    QCOMPARE(unknown.styleSheet(), primary.styleSheet());
    QCOMPARE(defaulted.styleSheet(), primary.styleSheet());
    unknown.setEnabled(false);
    unknown.resize(200, 70);
    const QColor surface = unknown.grab().toImage().pixelColor(30, 35);  // left of the text
    QVERIFY2(close_to(surface, QColor("#1a1a1a")), qPrintable(surface.name()));
}

void WidgetsTest::every_look_is_greyed_when_disabled_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("border");  // the colour of the disabled button's edge
    // Primary is filled when disabled, so an empty border sends the test to its surface; the
    // others are transparent and are judged by their edge.
    QTest::newRow("primary") << "primary" << "";
    QTest::newRow("secondary") << "secondary" << "#333333";
    QTest::newRow("danger") << "danger" << "#333333";
    QTest::newRow("ghost") << "ghost" << "#333333";
}

void WidgetsTest::every_look_is_greyed_when_disabled()
{
    QFETCH(QString, type);
    QFETCH(QString, border);
    QWidget host;
    host.setStyleSheet("background-color: #050505;");
    host.resize(220, 80);
    // The host owns both buttons and deletes them. They can share one place since each is grabbed
    // by itself, and they have no text, so the centre shows bare surface.
    auto* enabled = new AnimatedButton("", &host, type);
    auto* disabled = new AnimatedButton("", &host, type);
    enabled->setGeometry(0, 0, 200, 70);
    disabled->setGeometry(0, 0, 200, 70);
    disabled->setEnabled(false);
    QVERIFY(enabled->grab().toImage() != disabled->grab().toImage());
    if (border.isEmpty()) {
        QVERIFY(close_to(centre_pixel(*disabled), QColor("#1a1a1a")));
    } else {
        // Half-way down the left edge: the border, grey now.
        const QColor edge = disabled->grab().toImage().pixelColor(0, 35);
        // Smoothing may blend the edge with what lies behind, hence the wide tolerance: #333333 is
        // 51 in each channel, so 27 to 75 passes, while the enabled edges, with a channel at 255,
        // do not.
        QVERIFY2(close_to(edge, QColor(border), 24), qPrintable(edge.name()));
    }
}

void WidgetsTest::pointer_rounds_the_corners_data()
{
    QTest::addColumn<QString>("type");
    for (const char* type : {"primary", "secondary", "danger", "ghost", "neon"})
        QTest::newRow(type) << type;
}

void WidgetsTest::pointer_rounds_the_corners()
{
    QFETCH(QString, type);
    AnimatedButton button("Go", nullptr, type);
    const QString rest = button.styleSheet();
    const auto radius = [&] { return style_rules::parse(button.styleSheet())["QPushButton"]["border-radius"]; };

    // sendEvent() calls the handler before it returns, so the new sheet can be read at once and no
    // real pointer is needed.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(radius(), QString("14px"));
    QString hovered = button.styleSheet();
    // replace() changes hovered in place; with the radius put back, the text must equal the
    // resting sheet character for character.
    QCOMPARE(hovered.replace("border-radius: 14px", "border-radius: 12px"), rest);  // nothing else changes

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(radius(), QString("12px"));
    QCOMPARE(button.styleSheet(), rest);
    QCOMPARE(button.button_type, type);
}

void WidgetsTest::glow_card_is_known_to_qt_by_its_own_name()
{
    GlowCard card;
    // A style sheet's type selector matches this name. Without Q_OBJECT it would be a base class's
    // name, and inside a namespace it would carry the prefix; either way the GlowCard rules would
    // no longer apply.
    QCOMPARE(QString(card.metaObject()->className()), QString("GlowCard"));
    QVERIFY(card.inherits("QFrame"));
    QCOMPARE(card.frameShape(), QFrame::StyledPanel);
    QCOMPARE(card.glow_color, QString("#00ff88"));
}

void WidgetsTest::glow_card_border_follows_its_colour()
{
    struct Case {
        QString glow;
        QString rest_border;
    };
    // The resting border is the glow colour at opacity 64 of 255: #00f5d4 is 0, 245, 212. The
    // second case shows that the sheet follows the argument, not the default colour.
    const Case cases[] = {{"#00ff88", "2px solid rgba(0, 255, 136, 64)"}, {"#00f5d4", "2px solid rgba(0, 245, 212, 64)"}};
    for (const Case& c : cases) {
        GlowCard card(nullptr, c.glow);
        QCOMPARE(card.glow_color, c.glow);
        const auto rules = style_rules::parse(card.styleSheet());
        QCOMPARE(rules["GlowCard"]["background-color"], QString("#0f0f0f"));
        QCOMPARE(rules["GlowCard"]["border"], c.rest_border);
        QCOMPARE(rules["GlowCard"]["border-radius"], QString("16px"));
        QCOMPARE(rules["GlowCard:hover"]["background-color"], QString("#141414"));
        QCOMPARE(rules["GlowCard:hover"]["border"], "2px solid " + c.glow);
        QCOMPARE(rules["GlowCard:hover"]["border-radius"], QString("16px"));
    }
}

// The class-name selector really matches: the card draws its own surface,
// and the hover surface under the pointer.
void WidgetsTest::glow_card_paints_its_surface()
{
    QWidget host;
    // This selector matches the card too, since a GlowCard is a QWidget; the card's own sheet has
    // to win over it.
    host.setStyleSheet("QWidget { background-color: #050505; }");
    host.resize(300, 200);
    auto* card = new GlowCard(&host, "#00f5d4");
    card->setGeometry(10, 10, 260, 150);
    QVERIFY2(close_to(centre_pixel(*card), QColor("#0f0f0f"), 1), qPrintable(centre_pixel(*card).name()));
    // Just inside the rounded-off corner: nothing drawn there but the host.
    const QImage rest = host.grab().toImage();
    // In the card's own coordinates this is 1,1, outside the arc of the 16-pixel corner.
    QVERIFY(close_to(rest.pixelColor(11, 11), QColor("#050505"), 2));
    // The border at the middle of the left edge: the glow colour at opacity 0x40.
    const QColor edge = rest.pixelColor(10, 85);
    // A quarter of green 245 over the surface's 15 gives about 73 (0x49), and of blue 212 about 64
    // (0x40). No border would leave 15 and full opacity 245, both out of bounds.
    QVERIFY2(edge.green() > 0x30 && edge.blue() > 0x30 && edge.green() < 0xa0, qPrintable(edge.name()));

    // Qt takes the hover state from this attribute, so setting it by hand makes the next grab
    // paint the hover rule.
    card->setAttribute(Qt::WA_UnderMouse, true);
    const QImage hovered = host.grab().toImage();
    QVERIFY2(close_to(hovered.pixelColor(145, 85), QColor("#141414"), 1), qPrintable(hovered.pixelColor(145, 85).name()));
    QVERIFY2(close_to(hovered.pixelColor(10, 85), QColor("#00f5d4"), 8), qPrintable(hovered.pixelColor(10, 85).name()));
}

void WidgetsTest::resource_path_joins_the_program_folder()
{
    QTemporaryDir dir;
    DataDirPlatform platform;
    platform.executable_dir = dir.path().toStdString();
    // Declared after platform, so it is destroyed first: the override ends while platform still
    // exists.
    ScopedPlatformOverride use(platform);
    // No file there: the path comes back all the same.
    QCOMPARE(resource_path("logo.png"), dir.path() + "/logo.png");
    QCOMPARE(resource_path("icons/a.png"), dir.path() + "/icons/a.png");
    QVERIFY(!QFileInfo::exists(resource_path("logo.png")));
}

void WidgetsTest::resource_path_falls_back_to_the_working_directory()
{
    DataDirPlatform platform;
    // With no program folder known, the result must still be absolute, built on the current
    // directory.
    platform.executable_dir.reset();
    ScopedPlatformOverride use(platform);
    const QString path = resource_path("logo.png");
    QVERIFY(QDir::isAbsolutePath(path));
    QCOMPARE(path, QDir::current().absoluteFilePath("logo.png"));
}

// QTEST_MAIN creates the QApplication, which must exist before the first widget is built.
QTEST_MAIN(WidgetsTest)
#include "WidgetsTest.moc"
