/*
 * Checks the main window's About page against expected values written out here: layout, texts,
 * style rules, painted pixels and what its two buttons do. Most tests build a Fixture, whose
 * window runs on a WindowPlatform that a callback can adjust, and then look widgets up by layout
 * position, object name or text. The log tests also move the process into a scratch working
 * directory, gather message boxes with MessageBoxAnswerer and compare the paths the platform was
 * asked to open. When nothing can open the log, the window's own JournalViewer takes over, and its
 * reading of a file's tail is tested directly as well.
 */
#include "GlowCard.h"
#include "JournalViewer.h"
#include "MessageBoxAnswerer.h"
#include "StyleRules.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <filesystem>

using namespace sorvane;
using window_fixture::Fixture;
using window_fixture::WindowPlatform;

namespace {

// The page is known by its index in content_stack; the calls to switch_page(2) below use the same
// number, so moving the page means changing both.
QWidget* about_page(const Fixture& f)
{
    return f.window->content_stack->widget(2);
}

// Gives the properties declared under the QLabel selector of the label's own sheet. Rules that
// reach the label from a parent's sheet are not seen, and a property that is not declared compares
// as an empty string.
QMap<QString, QString> label_rule(QLabel* label)
{
    return style_rules::parse(label->styleSheet())["QLabel"];
}

// Runs the test's body in a scratch working directory and goes back after.
struct ScopedWorkingDirectory {
    QTemporaryDir dir;
    // Read by the member initializer, so it is taken before the constructor's body changes the
    // directory.
    QString previous = QDir::currentPath();
    ScopedWorkingDirectory() { QDir::setCurrent(dir.path()); }
    // This body runs before dir is destroyed, so the process has left the scratch folder by the
    // time it is deleted; Windows refuses to delete a current directory. Because it is a
    // destructor, it also runs when a failed QVERIFY or QCOMPARE returns early from the test.
    ~ScopedWorkingDirectory() { QDir::setCurrent(previous); }
    QString file(const QString& name) const { return dir.filePath(name); }
};

// QVERIFY returns from this helper only: a failed open is recorded as a test failure, but the
// caller goes on. The file is closed on return, so the contents are on disk for the next step. The
// folder must exist already, as QFile creates none.
void write_file(const QString& path, const QByteArray& contents = "[00:00:00] log\n")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Compares the whole text, symbol included, and gives the first match among all descendants, or
// null when there is none.
QPushButton* button_with_text(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration and takes a slot ending in
// _data as the table of rows for the slot of the same name without it. The class holds no fields,
// so the tests share nothing through it and each can be run alone.
class AboutPageTest : public QObject {
    Q_OBJECT
private slots:
    void header_and_layout();
    void left_card_texts_and_styles();
    void info_grid_data();
    void info_grid();
    void right_card_order_and_styles();
    void logo_shipped_broken_or_missing();
    void update_check_says_latest_every_time();
    void log_file_opened_from_the_working_directory();
    void log_file_missing();
    void log_file_where_the_cleans_wrote_it_data();
    void log_file_where_the_cleans_wrote_it();
    void log_file_that_cannot_be_opened_data();
    void log_file_that_cannot_be_opened();
    void journal_viewer_shows_the_last_whole_lines();
    void page_draws_its_surface_and_badge();
};

// Goes down the page by layout position. The item counts are compared before the items are used,
// so an added or removed widget shows up as a wrong count rather than as a puzzling mismatch
// further on.
void AboutPageTest::header_and_layout()
{
    Fixture f;
    QWidget* page = about_page(f);
    QCOMPARE(page->styleSheet(), QString("background: #050505;"));
    // The cast gives null for any other kind of layout, and the check after it ends the test
    // before the pointer is used.
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(40, 40, 40, 40));
    QCOMPARE(layout->spacing(), 25);
    QCOMPARE(layout->count(), 2);

    QWidget* header = layout->itemAt(0)->widget();
    QVERIFY(header);
    QCOMPARE(header->styleSheet(), QString("background: transparent;"));
    QCOMPARE(header->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    // Title block, stretch, badge.
    QCOMPARE(header->layout()->count(), 3);
    QWidget* title_block = header->layout()->itemAt(0)->widget();
    // spacerItem() is null for a widget or a nested layout, so this proves that a stretch sits
    // between the titles and the badge and pushes them apart.
    QVERIFY(header->layout()->itemAt(1)->spacerItem());
    QCOMPARE(title_block->layout()->spacing(), 5);
    QLabel* title = Fixture::label_in(title_block, "关于与设置");
    QLabel* subtitle = Fixture::label_in(title_block, "软件信息与系统配置");
    QVERIFY(title && subtitle);
    QCOMPARE(label_rule(title)["color"], QString("#00ff88"));
    QCOMPARE(label_rule(title)["font-size"], QString("32px"));
    QCOMPARE(label_rule(title)["letter-spacing"], QString("2px"));
    QCOMPARE(label_rule(subtitle)["color"], QString("#444444"));

    auto* badge = qobject_cast<QLabel*>(header->layout()->itemAt(2)->widget());
    QVERIFY(badge);
    QCOMPARE(badge->text(), QString("v2.0.0"));
    const auto badge_rule = label_rule(badge);
    QCOMPARE(badge_rule["color"], QString("#000000"));
    QCOMPARE(badge_rule["background-color"], QString("#00ff88"));
    QCOMPARE(badge_rule["border-radius"], QString("15px"));
    QCOMPARE(badge_rule["padding"], QString("8px 20px"));
    QCOMPARE(badge_rule["font-weight"], QString("bold"));

    // Content row: two cards sharing the width, the row taking the height.
    auto* content = qobject_cast<QHBoxLayout*>(layout->itemAt(1)->layout());
    QVERIFY(content);
    // Item 1 is the content row. The header keeps its own height, and the row gets what is left
    // over.
    QCOMPARE(layout->stretch(1), 1);
    QCOMPARE(content->spacing(), 25);
    QCOMPARE(content->count(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* card = qobject_cast<GlowCard*>(content->itemAt(i)->widget());
        QVERIFY(card);
        QCOMPARE(card->glow_color, QString("#00ff88"));
        // Equal stretch factors make the cards share spare width evenly; two factors of 1 give
        // half each.
        QCOMPARE(content->stretch(i), 1);
        QCOMPARE(card->layout()->contentsMargins(), QMargins(25, 25, 25, 25));
        QCOMPARE(card->layout()->spacing(), 20);
    }
    // No eight-digit colour reaches a sheet in the order Qt misreads.
    for (QWidget* child : page->findChildren<QWidget*>())
        QCOMPARE(style_rules::raw_eight_digit_colors(child->styleSheet()), QStringList());
}

// The card's layout is read by index: 0 is the logo block, 1 the description, 2 the heading, 3 to
// 6 the features, 7 the stretch and 8 the support line. Adding a feature shifts all that follows,
// so the count of 9 and the later indexes have to change with it.
void AboutPageTest::left_card_texts_and_styles()
{
    Fixture f;
    auto* card = f.window->findChild<GlowCard*>("about_card");
    QVERIFY(card);
    QLayout* layout = card->layout();
    // Logo block, description, heading, four features, stretch, support line.
    QCOMPARE(layout->count(), 9);
    QVERIFY(layout->itemAt(7)->spacerItem());

    auto* description = qobject_cast<QLabel*>(layout->itemAt(1)->widget());
    QVERIFY(description);
    QCOMPARE(description->text(), QString("Sorvane是一款专业的Windows系统优化工具，\n帮助用户快速释放磁盘空间，提升系统运行效率。"));
    QVERIFY(description->wordWrap());
    QCOMPARE(description->alignment(), Qt::AlignCenter);
    QCOMPARE(label_rule(description)["color"], QString("#777777"));
    QCOMPARE(label_rule(description)["line-height"], QString("1.6"));

    auto* heading = qobject_cast<QLabel*>(layout->itemAt(2)->widget());
    QCOMPARE(heading->text(), QString("核心功能"));
    QCOMPARE(label_rule(heading)["color"], QString("#00ff88"));
    QCOMPARE(label_rule(heading)["margin-top"], QString("10px"));

    const QStringList features = {"● 智能垃圾文件扫描与清理", "● 大文件与重复文件检测", "● 系统缓存与日志清理",
                                  "● 实时磁盘空间监控"};
    for (int i = 0; i < features.size(); ++i) {
        // Features start at index 3, so i from 0 to 3 covers items 3 to 6, right up to the
        // stretch.
        auto* feature = qobject_cast<QLabel*>(layout->itemAt(3 + i)->widget());
        QVERIFY(feature);
        QCOMPARE(feature->text(), features[i]);
        QCOMPARE(label_rule(feature)["color"], QString("#666666"));
        QCOMPARE(label_rule(feature)["padding"], QString("3px 0px"));
    }

    auto* support = qobject_cast<QLabel*>(layout->itemAt(8)->widget());
    QVERIFY(support);
    // The address is the build's setting; whatever it is, it follows the prefix.
    QVERIFY(!QString(SORVANE_SUPPORT_CONTACT).isEmpty());
    QCOMPARE(support->text(), QString("技术支持: ") + QString::fromUtf8(SORVANE_SUPPORT_CONTACT));
    QCOMPARE(support->alignment(), Qt::AlignCenter);
    // The alpha is 96 of 255, hex 60, and is written with rgba() because Qt takes eight hex digits
    // as alpha first: "#00ff8860" would mean alpha 00, red ff, green 88 and blue 60, which is
    // fully transparent.
    QCOMPARE(label_rule(support)["color"], QString("rgba(0, 255, 136, 96)"));
    QCOMPARE(label_rule(support)["font-size"], QString("11px"));

    // This label belongs to the logo block, not to the card's own layout, so it is looked up by
    // its text; the logo test checks its parent.
    QLabel* studio = Fixture::label_in(card, "NIMBRA STUDIO");
    QVERIFY(studio);
    QCOMPARE(label_rule(studio)["color"], QString("rgba(0, 255, 136, 96)"));
    QCOMPARE(label_rule(studio)["letter-spacing"], QString("3px"));
    QCOMPARE(studio->alignment(), Qt::AlignCenter);
}

// One row for each answer the privilege query can give. A failed query expects the same text and
// colour as "not elevated", so the page claims administrator rights on a clear yes alone.
void AboutPageTest::info_grid_data()
{
    QTest::addColumn<int>("query");  // 1 elevated, 0 not elevated, -1 the query fails
    QTest::addColumn<QString>("privilege");
    QTest::addColumn<QString>("privilege_color");
    QTest::newRow("elevated") << 1 << "管理员" << "#00ff88";
    QTest::newRow("not elevated") << 0 << "标准用户" << "#aaaaaa";
    QTest::newRow("query fails") << -1 << "标准用户" << "#aaaaaa";
}

void AboutPageTest::info_grid()
{
    QFETCH(int, query);
    QFETCH(QString, privilege);
    QFETCH(QString, privilege_color);
    // The callback turns the row's number into the platform's answer: -1 puts an error in place, 0
    // gives false and 1 gives true.
    Fixture f([query](WindowPlatform& p) {
        if (query < 0)
            p.elevated.emplace(sorvane::testing::permission_denied_error("IsUserAnAdmin"));
        else
            p.elevated.emplace(query == 1);
    });
    auto* card = f.window->findChild<GlowCard*>("system_info_card");
    QVERIFY(card);
    const QList<QGridLayout*> grids = card->findChildren<QGridLayout*>();
    // With exactly one grid in the card, first() below cannot pick a wrong one.
    QCOMPARE(grids.size(), 1);
    QGridLayout* grid = grids.first();
    QCOMPARE(grid->spacing(), 15);
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->columnCount(), 2);

    // Label, value and value colour in grid order. Only the third row depends on the query; the
    // others must be the same in every run of the test.
    const QString rows[][3] = {
        {"操作系统", "Windows 10/11", "#aaaaaa"},
        {"软件版本", "v2.0.0 Build 2026", "#00ff88"},
        {"运行权限", privilege, privilege_color},
        {"更新日期", "2026-03-05", "#aaaaaa"},
    };
    for (int row = 0; row < 4; ++row) {
        auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        auto* value = qobject_cast<QLabel*>(grid->itemAtPosition(row, 1)->widget());
        QVERIFY(label && value);
        QCOMPARE(label->text(), rows[row][0]);
        QCOMPARE(label_rule(label)["color"], QString("#555555"));
        QCOMPARE(label_rule(label)["font-size"], QString("13px"));
        QCOMPARE(value->text(), rows[row][1]);
        QCOMPARE(label_rule(value)["color"], rows[row][2]);
        QCOMPARE(label_rule(value)["font-size"], QString("13px"));
        QCOMPARE(label_rule(value)["font-weight"], QString("bold"));
    }
}

// Walks the card's layout from the heading at 0 to the footer at 6, then goes into the block at 4,
// whose own layout holds the two buttons and a closing stretch.
void AboutPageTest::right_card_order_and_styles()
{
    Fixture f;
    auto* card = f.window->findChild<GlowCard*>("system_info_card");
    QVERIFY(card);
    QLayout* layout = card->layout();
    // Heading, grid, separator, heading, buttons, stretch, footer.
    QCOMPARE(layout->count(), 7);
    QCOMPARE(qobject_cast<QLabel*>(layout->itemAt(0)->widget())->text(), QString("系统信息"));
    QVERIFY(qobject_cast<QGridLayout*>(layout->itemAt(1)->layout()));
    auto* separator = qobject_cast<QFrame*>(layout->itemAt(2)->widget());
    QVERIFY(separator);
    QCOMPARE(separator->frameShape(), QFrame::HLine);
    // Equal minimum and maximum fix the height, so the line stays one pixel thick however the card
    // is resized.
    QCOMPARE(separator->minimumHeight(), 1);
    QCOMPARE(separator->maximumHeight(), 1);
    QCOMPARE(style_rules::parse(separator->styleSheet())["QFrame"]["background-color"], QString("#1a1a1a"));
    auto* actions_heading = qobject_cast<QLabel*>(layout->itemAt(3)->widget());
    QCOMPARE(actions_heading->text(), QString("快速操作"));
    // The headings at 0 and 3 must look alike, so both go through the same checks.
    for (QLabel* heading : {qobject_cast<QLabel*>(layout->itemAt(0)->widget()), actions_heading}) {
        QCOMPARE(label_rule(heading)["color"], QString("#ffffff"));
        QCOMPARE(label_rule(heading)["font-size"], QString("18px"));
    }
    QWidget* block = layout->itemAt(4)->widget();
    QCOMPARE(block->layout()->spacing(), 10);
    QCOMPARE(block->layout()->count(), 3);
    QVERIFY(block->layout()->itemAt(2)->spacerItem());
    QVERIFY(layout->itemAt(5)->spacerItem());
    auto* footer = qobject_cast<QLabel*>(layout->itemAt(6)->widget());
    QVERIFY(footer && !footer->text().isEmpty());
    QCOMPARE(footer->alignment(), Qt::AlignCenter);
    QCOMPARE(label_rule(footer)["color"], QString("#333333"));
    QCOMPARE(label_rule(footer)["font-size"], QString("11px"));

    // One button's expected look, in the words of its style sheet. The border is the whole
    // shorthand, while hover_border is just a colour, since the hover rule is expected to change
    // border-color and leave width and style alone.
    struct Expected {
        QString text, color, border, hover_background, hover_color, hover_border;
    };
    const Expected buttons[] = {
        {"⟳ 检查更新", "#00ff88", "1px solid rgba(0, 255, 136, 96)", "rgba(0, 255, 136, 21)", "#00ff88", "#00ff88"},
        {"📄 查看日志", "#888888", "1px solid #333333", "#151515", "#aaaaaa", "#444444"},
    };
    for (int i = 0; i < 2; ++i) {
        auto* button = qobject_cast<QPushButton*>(block->layout()->itemAt(i)->widget());
        QVERIFY(button);
        // The cast above also accepts classes derived from QPushButton; comparing the class name
        // rules those out.
        QCOMPARE(QString(button->metaObject()->className()), QString("QPushButton"));
        QCOMPARE(button->text(), buttons[i].text);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        const auto rules = style_rules::parse(button->styleSheet());
        QCOMPARE(rules["QPushButton"]["background-color"], QString("#0a0a0a"));
        QCOMPARE(rules["QPushButton"]["color"], buttons[i].color);
        QCOMPARE(rules["QPushButton"]["border"], buttons[i].border);
        QCOMPARE(rules["QPushButton"]["border-radius"], QString("8px"));
        QCOMPARE(rules["QPushButton"]["padding"], QString("12px 20px"));
        QCOMPARE(rules["QPushButton"]["font-size"], QString("13px"));
        QCOMPARE(rules["QPushButton"]["text-align"], QString("left"));
        QCOMPARE(rules["QPushButton:hover"]["background-color"], buttons[i].hover_background);
        // A hover rule may leave the colour out, and then the normal one stays in force, so that
        // is the fallback. The first button passes without a hover colour, as both are #00ff88;
        // the second must name #aaaaaa, because its normal colour is #888888.
        QCOMPARE(rules["QPushButton:hover"].value("color", rules["QPushButton"]["color"]), buttons[i].hover_color);
        QCOMPARE(rules["QPushButton:hover"]["border-color"], buttons[i].hover_border);
    }
}

// Three cases, each in its own block so that one window is gone before the next is built: a usable
// logo.png in the program's folder, a file of that name that is no image, and none at all.
void AboutPageTest::logo_shipped_broken_or_missing()
{
    {
        Fixture f([](WindowPlatform& p) {
            QImage logo(128, 256, QImage::Format_ARGB32);  // tall: the aspect ratio must survive
            logo.fill(QColor("#00ff88"));
            QVERIFY(logo.save(QString::fromStdString(*p.executable_dir) + "/logo.png"));
        });
        auto* logo = f.window->findChild<QLabel*>("about_logo");
        QVERIFY(logo);
        // The height of 256 shrinks to 100, and 128 * 100 / 256 keeps the width at 50. A logo
        // stretched out of shape would have another width.
        QCOMPARE(logo->pixmap(Qt::ReturnByValue).size(), QSize(50, 100));
        QVERIFY(logo->text().isEmpty());
        QCOMPARE(label_rule(logo)["padding"], QString("5px"));
        QCOMPARE(label_rule(logo)["background"], QString("transparent"));
    }
    {
        Fixture f([](WindowPlatform& p) {
            write_file(QString::fromStdString(*p.executable_dir) + "/logo.png", "not an image");
        });
        auto* logo = f.window->findChild<QLabel*>("about_logo");
        QVERIFY(logo);
        // A logo file that cannot be read leaves the label empty, with neither a picture nor the
        // "◆" sign; that sign is for a missing file, as the next case shows.
        QVERIFY(logo->text().isEmpty());
        QVERIFY(logo->pixmap(Qt::ReturnByValue).isNull());
    }
    {
        Fixture f;
        auto* logo = f.window->findChild<QLabel*>("about_logo");
        QVERIFY(logo);
        QCOMPARE(logo->text(), QString("◆"));
        QVERIFY(logo->pixmap(Qt::ReturnByValue).isNull());
        const auto rule = label_rule(logo);
        QCOMPARE(rule["color"], QString("#00ff88"));
        QCOMPARE(rule["font-size"], QString("64px"));
        QCOMPARE(rule["font-weight"], QString("bold"));
        // The block's transparent rule reaches everything inside it.
        QWidget* block = logo->parentWidget();
        QCOMPARE(style_rules::parse(block->styleSheet())["QWidget"]["background"], QString("transparent"));
        QCOMPARE(block->layout()->spacing(), 10);
        QCOMPARE(block->layout()->alignment(), Qt::AlignCenter);
        // The studio name shares its parent with the logo, so the block's transparent rule covers
        // both.
        QCOMPARE(Fixture::label_in(block, "NIMBRA STUDIO")->parentWidget(), block);
    }
}

void AboutPageTest::update_check_says_latest_every_time()
{
    // The working directory starts out empty, so any file the update check wrote there would show
    // up in the listing at the end.
    ScopedWorkingDirectory cwd;
    Fixture f;
    f.window->show();
    f.window->switch_page(2);
    QPushButton* button = button_with_text(about_page(f), "⟳ 检查更新");
    QVERIFY(button);
    // Made before the first click, so that it is there when a box appears.
    MessageBoxAnswerer answerer;
    // Clicked twice to show that the second check answers like the first and that the button stays
    // usable after it.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), 2);
    for (const MessageBoxAnswerer::Seen& box : answerer.seen()) {
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.title, QString("检查更新"));
        QCOMPARE(box.text, QString("当前已是最新版本！"));
        // The box belongs to the window, not to the page or the button.
        QCOMPARE(box.parent, static_cast<QWidget*>(f.window.get()));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    // Nothing was opened and no file appeared.
    QVERIFY(f.platform.opened_paths().empty());
    // Hidden entries are listed too, so a dot file would not go unnoticed.
    QCOMPARE(QDir(cwd.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(f.window->content_stack->currentIndex(), 2);
}

void AboutPageTest::log_file_opened_from_the_working_directory()
{
    ScopedWorkingDirectory cwd;
    Fixture f;
    // Written after the window is built, so the button has to look for the log at the moment of
    // the click.
    write_file(cwd.file("cleaner.log"));
    MessageBoxAnswerer answerer;
    QTest::mouseClick(button_with_text(about_page(f), "📄 查看日志"), Qt::LeftButton);
    // The platform must get one path, absolute and with the system's own separators, and no
    // message box may appear beside it.
    QCOMPARE(f.platform.opened_paths(),
             std::vector<std::string>{QDir::toNativeSeparators(QFileInfo(cwd.file("cleaner.log")).absoluteFilePath())
                                          .toStdString()});
    QCOMPARE(answerer.seen().size(), 0);
}

// Places three files that must not be taken for the log: one in the program's folder, one with a
// longer name and one in a subfolder. The click must then open none of them and show a plain
// notice, not a warning.
void AboutPageTest::log_file_missing()
{
    ScopedWorkingDirectory cwd;
    Fixture f;
    // A log beside the program, or one with another name, is not the one.
    write_file(QString::fromStdString(*f.platform.executable_dir) + "/cleaner.log");
    write_file(cwd.file("cleaner.log.1"));
    // The folder comes first because write_file cannot create it.
    QDir(cwd.dir.path()).mkdir("logs");
    write_file(cwd.file("logs/cleaner.log"));
    MessageBoxAnswerer answerer;
    QTest::mouseClick(button_with_text(about_page(f), "📄 查看日志"), Qt::LeftButton);
    QVERIFY(f.platform.opened_paths().empty());
    QCOMPARE(answerer.seen().size(), 1);
    const MessageBoxAnswerer::Seen box = answerer.seen().first();
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, QString("提示"));
    QCOMPARE(box.text, QString("暂无日志文件"));
    QCOMPARE(box.parent, static_cast<QWidget*>(f.window.get()));
}

// The rows combine where a log exists with whether the platform names a folder for the user. The
// flag beside_program puts the log in the working directory. An empty "opened" means that nothing
// is opened and the notice appears.
void AboutPageTest::log_file_where_the_cleans_wrote_it_data()
{
    QTest::addColumn<bool>("beside_program");
    QTest::addColumn<bool>("in_own_folder");
    QTest::addColumn<bool>("own_folder_known");
    QTest::addColumn<QString>("opened");  // "beside", "own" or "" for none
    QTest::newRow("beside the program") << true << false << true << "beside";
    QTest::newRow("in the user's own folder") << false << true << true << "own";
    // Here both files exist, so this row alone fixes the order of the search.
    QTest::newRow("both: the program's folder first") << true << true << true << "beside";
    QTest::newRow("neither") << false << false << true << "";
    QTest::newRow("no own folder known") << false << false << false << "";
}

// A clean writes its journal in the program's folder when it may, else in
// the user's own folder of the program (an install under Program Files):
// the button finds it in either, the program's folder first.
void AboutPageTest::log_file_where_the_cleans_wrote_it()
{
    QFETCH(bool, beside_program);
    QFETCH(bool, in_own_folder);
    QFETCH(bool, own_folder_known);
    QFETCH(QString, opened);
    ScopedWorkingDirectory cwd;
    // Made in every row, so that a known folder without a log ("neither") is a different case from
    // an unknown one. It is declared before the Fixture and so outlives the window that refers to
    // it.
    QTemporaryDir own;
    if (beside_program)
        write_file(cwd.file("cleaner.log"));
    if (in_own_folder)
        write_file(own.filePath("cleaner.log"));
    Fixture f([&](WindowPlatform& p) {
        if (own_folder_known)
            p.user_data_folder = own.path().toStdString();
    });
    MessageBoxAnswerer answerer;
    QTest::mouseClick(button_with_text(about_page(f), "📄 查看日志"), Qt::LeftButton);
    // No log is expected in this row: the notice must appear, and the comparison of paths below
    // does not apply.
    if (opened.isEmpty()) {
        QVERIFY(f.platform.opened_paths().empty());
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().text, QString("暂无日志文件"));
        return;
    }
    const QString file = opened == "beside" ? cwd.file("cleaner.log") : own.filePath("cleaner.log");
    // The list must hold exactly one path, so in the row with both files the second must not be
    // opened as well.
    QCOMPARE(f.platform.opened_paths(),
             std::vector<std::string>{QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toStdString()});
    QCOMPARE(answerer.seen().size(), 0);
}

// In the first three rows the file stays and only the system's wording differs, down to an empty
// message; in the last it is deleted during the attempt. The error code is 2 in all four, so the
// code alone cannot tell a vanished log from one without an opener.
void AboutPageTest::log_file_that_cannot_be_opened_data()
{
    QTest::addColumn<bool>("vanishes");
    QTest::addColumn<QString>("system_message");
    QTest::newRow("no application") << false << "No application is associated with the specified file";
    QTest::newRow("no opener at all") << false << "cannot start xdg-open: No such file or directory";
    QTest::newRow("no reason given") << false << "";
    QTest::newRow("removed meanwhile") << true << "The system cannot find the file specified";
}

void AboutPageTest::log_file_that_cannot_be_opened()
{
    QFETCH(bool, vanishes);
    QFETCH(QString, system_message);
    ScopedWorkingDirectory cwd;
    write_file(cwd.file("cleaner.log"), "==== 开始清理 C:\\\n[删除] 文件 3 字节 | C:\\Temp\\a.tmp\n");
    const QString place = QDir::toNativeSeparators(QFileInfo(cwd.file("cleaner.log")).absoluteFilePath());
    // Declared before the Fixture because the override stored in its platform holds a reference to
    // it and must not outlive it.
    std::vector<std::string> attempts;
    Fixture f([&](WindowPlatform& p) {
        // Stands in for the platform's opener: it notes the path, deletes the file if the row asks
        // for it, and fails in each case.
        p.open_override = [&](const std::string& path) -> Status {
            attempts.push_back(path);
            // Deleting here, and not before the call, means that the log was found when the window
            // looked for it and is gone by the time the failure is handled.
            if (vanishes)
                QFile::remove(QString::fromStdString(path));
            // The 2 is the error code that the viewer's note has to quote further down.
            return SysError{path, 2, system_message.toStdString(), false};
        };
    });
    MessageBoxAnswerer answerer;
    // Called directly instead of through a click; the tests above already cover the button.
    f.window->open_log_file();
    // One failed attempt is enough: the window must not try again or go on to another place.
    QCOMPARE(attempts.size(), std::size_t(1));
    if (vanishes) {
        QCOMPARE(answerer.seen().size(), 1);
        const MessageBoxAnswerer::Seen box = answerer.seen().first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QString("提示"));
        QCOMPARE(box.text, QStringLiteral("无法打开日志文件 ") + place + QStringLiteral("：它已不存在。"));
        QCOMPARE(box.parent, static_cast<QWidget*>(f.window.get()));
        // With the file gone there is nothing to show, so the warning must come without a viewer.
        QVERIFY(!f.window->findChild<JournalViewer*>());
        return;
    }
    // Nothing here opens it: the program shows it, beside the window, with
    // its place and why, in the user's words (the system's English is not shown).
    QCOMPARE(answerer.seen().size(), 0);
    auto* viewer = f.window->findChild<JournalViewer*>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->text()->isReadOnly());
    // The log written above ends in a newline; the viewer shows its two lines without an empty
    // third.
    QCOMPARE(viewer->text()->toPlainText(),
             QStringLiteral("==== 开始清理 C:\\\n[删除] 文件 3 字节 | C:\\Temp\\a.tmp"));
    QCOMPARE(viewer->place_label()->text(), QStringLiteral("位置: ") + place);
    const QString note = viewer->findChild<QLabel*>("journal_note")->text();
    // Compares the beginning only, so the note may go on after this sentence.
    QVERIFY2(note.startsWith(QStringLiteral("无法打开日志文件 ") + place +
                             QStringLiteral("：系统中没有可以打开它的程序，或该程序无法启动（错误代码 2）。")),
             qPrintable(note));
    // The row without a message has to be let through, because every string contains the empty
    // string and the second half would fail for it.
    QVERIFY(system_message.isEmpty() || !note.contains(system_message));
    QTest::mouseClick(viewer->copy_button(), Qt::LeftButton);
    // The button copies the log's path, not its text.
    QCOMPARE(QApplication::clipboard()->text(), place);
    viewer->close();
    // The viewer may be deleted only once the event loop runs again, so the check is repeated for
    // a while instead of made once.
    QTRY_VERIFY(!f.window->findChild<JournalViewer*>());  // gone with its window
}

// Calls tail_of with a limit on lines and one on bytes, letting each in turn be the one that cuts.
void AboutPageTest::journal_viewer_shows_the_last_whole_lines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cleaner.log");
    QByteArray many;
    // Numbered lines show exactly which ones come back.
    for (int i = 1; i <= 600; ++i)
        many += "[删除] 文件 " + QByteArray::number(i) + " 字节 | C:\\x\n";
    // The file is opened without text mode, so each newline stays one byte on Windows too and the
    // sizes below hold on both systems.
    write_file(path, many);
    // The whole file is about 20 KB, far below the limit of 1 << 20 bytes, so the line limit
    // decides: 600 lines less the first 100 leave 101 to 600.
    const QStringList shown = JournalViewer::tail_of(path, 500, 1 << 20).split('\n');
    QCOMPARE(shown.size(), 500);
    QCOMPARE(shown.first(), QStringLiteral("[删除] 文件 101 字节 | C:\\x"));
    QCOMPARE(shown.last(), QStringLiteral("[删除] 文件 600 字节 | C:\\x"));
    // Read from inside the file: the cut line is left out, never shown in part.
    const QStringList tail = JournalViewer::tail_of(path, 500, 100).split('\n');
    QVERIFY(!tail.isEmpty());
    QCOMPARE(tail.last(), QStringLiteral("[删除] 文件 600 字节 | C:\\x"));
    // A line cut at the front would lack this beginning, even if the cut fell inside a multi-byte
    // character.
    for (const QString& line : tail)
        QVERIFY2(line.startsWith(QStringLiteral("[删除] 文件 ")), qPrintable(line));
    // A link is not followed.
    const QString link = dir.filePath("link.log");
#ifdef _WIN32
    // QFile::link makes an Explorer shortcut on Windows, a file of its own.
    std::error_code made;
    // With an error code the call does not throw where links are refused, and the test can skip
    // the rest instead of failing.
    std::filesystem::create_symlink(path.toStdWString(), link.toStdWString(), made);
    if (made)
        QSKIP("no symbolic link can be made here (Wine 8 makes none; Windows only elevated or in developer mode)");
#else
    QVERIFY(QFile::link(path, link));
#endif
    // The same limits gave 500 lines for the real path, so the empty text comes from the link
    // alone.
    QCOMPARE(JournalViewer::tail_of(link, 500, 1 << 20), QString());
}

// Samples painted pixels, where the other tests compare the text of style sheets: a rule can stand
// in a sheet and still not be drawn.
void AboutPageTest::page_draws_its_surface_and_badge()
{
    Fixture f;
    f.window->show();
    f.window->switch_page(2);
    QWidget* page = about_page(f);
    // The pixel taken below, at x = 20 and half height, lies inside the page's left margin of 40,
    // where neither the header nor a card can cover it.
    const QImage shot = page->grab().toImage();
    // Between the header and the cards, the page's own surface.
    QVERIFY2(style_rules::close_to(shot.pixelColor(20, shot.height() / 2), QColor("#050505"), 1),
             qPrintable(shot.pixelColor(20, shot.height() / 2).name()));
    auto* badge = page->findChild<QLabel*>("version_badge");
    QVERIFY(badge);
    // The pixel taken below is 3 down from the top, inside the padding of 8 above the text, and at
    // half width, away from the rounded corners, so it shows the plain background.
    const QImage badge_shot = badge->grab().toImage();
    QVERIFY2(style_rules::close_to(badge_shot.pixelColor(badge_shot.width() / 2, 3), QColor("#00ff88")),
             qPrintable(badge_shot.pixelColor(badge_shot.width() / 2, 3).name()));
    // The cards draw their own surface over the page's.
    auto* card = page->findChild<GlowCard*>("system_info_card");
    // The card's #0f0f0f is 15 in each channel against 5 for the page's #050505, so the two
    // surfaces can be told apart.
    const QImage card_shot = card->grab().toImage();
    QVERIFY2(style_rules::close_to(card_shot.pixelColor(card_shot.width() / 2, card_shot.height() - 60),
                                   QColor("#0f0f0f"), 1),
             qPrintable(card_shot.pixelColor(card_shot.width() / 2, card_shot.height() - 60).name()));
}

// Because Qt Widgets is in use, this main creates a QApplication, which the windows and the
// clipboard need. The include after it brings in the generated code for Q_OBJECT, necessary since
// the class is declared in a source file and not in a header.
QTEST_MAIN(AboutPageTest)
#include "AboutPageTest.moc"
