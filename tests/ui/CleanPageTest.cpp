// The clean page as built, and what the controller does without a worker:
// the drive selector, the ticks, the results as shown, the confirmation.
#include "AnimatedButton.h"
#include "CleanPageFixture.h"
#include "GlowCard.h"
#include "ScanReport.h"
#include "SizeFormat.h"
#include "StyleRules.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>

using namespace clean_page_testing;

namespace {

const std::vector<std::string> kSystemOnly = {"prefetch", "windows_logs", "old_updates", "memory_dumps"};

// An unknown key is simply not found and gives false, the same answer as for a category that works
// on every drive.
bool is_system_only(const std::string& key)
{
    return std::find(kSystemOnly.begin(), kSystemOnly.end(), key) != kSystemOnly.end();
}

// The display name comes from an engine built for this one call, so the tests need not repeat the
// category table. Callers have a Fixture alive by then, so that engine is built while the fake
// platform is in use. The list of files stays empty; a test that needs one fills it in itself.
CategoryResult category(const std::string& key, double size_mb, qint64 count)
{
    CategoryResult r;
    r.name = QString::fromStdString(DiskCleaner().get_category_name(key));
    r.size_mb = size_mb;
    r.count = count;
    return r;
}

// Builds what a finished scan would hand to the window, one tuple of key, size in MB and file
// count per category. Passing it to on_scan_result() shows results without a worker having run.
ScanResults results_of(const std::vector<std::tuple<std::string, double, qint64>>& rows)
{
    ScanResults results;
    for (const auto& [key, size, count] : rows)
        results.insert(key, category(key, size, count));
    return results;
}

// Only the fields that the large file box prints are set; content_remote keeps its default unless
// a test sets it.
LargeFileEntry large_file(const std::string& name, const std::string& path, double size_mb)
{
    LargeFileEntry e;
    e.name = name;
    e.path = path;
    e.size_mb = size_mb;
    return e;
}

// Takes the rows in display order, so one comparison covers their text, their order and their
// number, the total row included.
QStringList item_texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The text colour as QColor::name() writes it, "#rrggbb" in lower case, so expected values must be
// in lower case too. The row must exist, because item() gives null beyond the end.
QString item_color(const QListWidget* list, int row)
{
    return list->item(row)->foreground().color().name();
}

}  // namespace

// QtTest runs the private slots in the order they are declared, and a slot with a twin named with
// _data runs once for each row of that twin. Tests that need a window build their own Fixture, so
// ticks, results and answered boxes start afresh. Results and progress are fed straight into the
// window's handlers, which keeps worker threads out of these tests.
class CleanPageTest : public QObject {
    Q_OBJECT
private slots:
    void builds_every_member_in_its_initial_state();
    void layout_and_styles();
    void construction_selector_window_and_engine_agree_data();
    void construction_selector_window_and_engine_agree();
    void drive_change_enables_system_boxes_only_on_c_and_keeps_ticks();
    void select_all_skips_disabled_boxes_deselect_all_does_not();
    void scan_needs_a_ticked_enabled_box_data();
    void scan_needs_a_ticked_enabled_box();
    void terminal_toggle_keeps_its_lines();
    void live_log_only_while_its_page_is_shown();
    void result_rows_by_size_class();
    void large_file_box_lists_twenty_and_counts_the_rest();
    void a_file_in_the_cloud_says_its_size_is_the_part_here();
    void cut_with_ellipsis_data();
    void cut_with_ellipsis();
    void clean_refusals_data();
    void clean_refusals();
    void confirmation_text_data();
    void confirmation_text();
    void switch_to_drive_clean_selects_the_drive();
};

void CleanPageTest::builds_every_member_in_its_initial_state()
{
    // The callback runs before the window is built, which is when the selector gets its drives;
    // roots set after that would come too late for the checks below. The inner f is the fixture
    // still under construction.
    Fixture f([](Fixture& f) { f.platform.drive_roots = std::vector<std::string>{"C:\\", "D:\\"}; });
    MainWindow& w = f.w();

    const std::pair<const char*, QWidget*> named[] = {
        {"drive_combo", w.drive_combo},           {"current_drive_label", w.current_drive_label},
        {"scan_btn", w.scan_btn},                 {"cancel_btn", w.cancel_btn},
        {"clean_btn", w.clean_btn},               {"total_size_label", w.total_size_label},
        {"file_count_label", w.file_count_label}, {"status_label", w.status_label},
        {"result_list", w.result_list},           {"large_files_text", w.large_files_text},
        {"log_text", w.log_text},                 {"progress_bar", w.progress_bar},
        {"progress_percent", w.progress_percent}, {"terminal_toggle", w.terminal_toggle},
        {"terminal_log", w.terminal_log},
    };
    // Index 1 of the stack is the clean page, the same number the tests pass to switch_page().
    QWidget* page = w.content_stack->widget(1);
    for (const auto& [name, widget] : named) {
        // This check has to come first: on failure it returns from the test, so the next lines
        // never follow a null pointer.
        QVERIFY2(widget, name);
        // The object name must equal the member's name, character for character.
        QCOMPARE(widget->objectName(), QString(name));
        QVERIFY2(page->isAncestorOf(widget), name);
    }

    // The item's text is padded with two spaces on both sides for display, while its data holds
    // the bare root. Code that needs the drive must read the data.
    QCOMPARE(w.drive_combo->count(), 2);
    QCOMPARE(w.drive_combo->itemText(0), QString("  C:\\  "));
    QCOMPARE(w.drive_combo->itemData(0).toString(), QString("C:\\"));
    QCOMPARE(w.drive_combo->itemText(1), QString("  D:\\  "));
    QCOMPARE(w.drive_combo->itemData(1).toString(), QString("D:\\"));
    QCOMPARE(w.drive_combo->currentIndex(), 0);
    QCOMPARE(w.current_drive_label->text(), QString("● 当前扫描磁盘"));

    // Fourteen rows in table order, every one enabled, all but large files ticked.
    QCOMPARE(w.checkboxes.size(), category_table().size());
    // Walks the table and the boxes by the same index, so a box out of order fails on its key. The
    // size check above keeps the index within both.
    for (std::size_t i = 0; i < category_table().size(); ++i) {
        const Category& c = category_table()[i];
        const auto& [key, box] = w.checkboxes[i];
        QCOMPARE(key, std::string(c.key));
        QCOMPARE(box->text(), QString::fromUtf8(c.name));
        QVERIFY(box->isEnabled());
        // Large files are listed for the user and not removed by a clean, so theirs is the one box
        // that starts unticked.
        QCOMPARE(box->isChecked(), key != "large_files");
        QCOMPARE(w.checkbox(key), box);
    }
    // An unknown key gives null and not a new entry, so a caller that takes keys from elsewhere
    // has to check the result.
    QVERIFY(w.checkbox("no_such_key") == nullptr);

    QCOMPARE(w.scan_btn->text(), QString("开始扫描"));
    QCOMPARE(w.scan_btn->button_type, QString("secondary"));
    QVERIFY(w.scan_btn->isEnabled());
    QCOMPARE(w.cancel_btn->text(), QString("停止"));
    QCOMPARE(w.cancel_btn->button_type, QString("danger"));
    QVERIFY(!w.cancel_btn->isEnabled());
    QCOMPARE(w.clean_btn->text(), QString("立即清理"));
    QCOMPARE(w.clean_btn->button_type, QString("primary"));
    QVERIFY(w.clean_btn->isEnabled());

    QCOMPARE(w.total_size_label->text(), QString("可清理: 0 MB"));
    QCOMPARE(w.file_count_label->text(), QString("文件数: 0"));
    QCOMPARE(w.status_label->text(), QString("就绪 - 请选择清理项目并点击扫描"));
    QCOMPARE(w.status_label->alignment(), Qt::AlignCenter);
    QCOMPARE(w.result_list->count(), 0);
    QVERIFY(w.large_files_text->isReadOnly());
    // The window has not been shown here, so isVisible() would be false for every widget on the
    // page. isHidden() tells whether the widget itself was hidden, which is what counts.
    QVERIFY(w.large_files_text->isHidden());
    QVERIFY(w.large_files_text->toPlainText().isEmpty());
    QVERIFY(w.log_text->isReadOnly());
    QVERIFY(w.log_text->isHidden());
    QVERIFY(w.log_text->toPlainText().isEmpty());
    QCOMPARE(w.progress_bar->minimum(), 0);
    QCOMPARE(w.progress_bar->maximum(), 100);
    QCOMPARE(w.progress_bar->value(), -1);  // never set: drawn empty
    QVERIFY(!w.progress_bar->isTextVisible());
    QCOMPARE(w.progress_percent->text(), QString("0%"));
    QCOMPARE(w.progress_percent->alignment(), Qt::AlignCenter);
    QCOMPARE(w.terminal_toggle->text(), QString("▼"));
    QVERIFY(w.terminal_log->isReadOnly());
    QVERIFY(!w.terminal_log->isHidden());
    QCOMPARE(w.terminal_log->toPlainText(), QString("[系统] Sorvane v2.0.0 已启动\n[系统] 等待用户操作..."));
    QVERIFY(w.scan_results.empty());
    // Both thread pointers are null as long as nothing runs; the refusal tests below rely on this
    // to show that no worker was started.
    QVERIFY(w.scan_thread == nullptr && w.clean_thread == nullptr);
}

void CleanPageTest::layout_and_styles()
{
    Fixture f;
    MainWindow& w = f.w();
    QWidget* page = w.content_stack->widget(1);

    // The cast doubles as a check of the layout's direction: a horizontal layout would give null
    // and fail on the next line.
    auto* page_layout = qobject_cast<QVBoxLayout*>(page->layout());
    QVERIFY(page_layout);
    QCOMPARE(page_layout->contentsMargins(), QMargins(50, 50, 50, 50));
    QCOMPARE(page_layout->spacing(), 30);
    QCOMPARE(page_layout->stretch(0), 0);  // header
    QCOMPARE(page_layout->stretch(1), 1);  // content row takes the height
    auto* content = qobject_cast<QHBoxLayout*>(page_layout->itemAt(1)->layout());
    QVERIFY(content);
    QCOMPARE(content->spacing(), 30);
    QCOMPARE(content->stretch(0), 1);
    QCOMPARE(content->stretch(1), 1);
    QWidget* options = content->itemAt(0)->widget();
    QWidget* results = content->itemAt(1)->widget();
    // The class name is compared before the cast because static_cast does not check the type it is
    // given.
    QCOMPARE(QString(options->metaObject()->className()), QString("GlowCard"));
    QCOMPARE(static_cast<GlowCard*>(options)->glow_color, QString("#00f5d4"));
    QCOMPARE(static_cast<GlowCard*>(results)->glow_color, QString("#00ff88"));
    QVERIFY(options->isAncestorOf(w.scan_btn));
    QVERIFY(results->isAncestorOf(w.result_list));

    // Options: margins 30, spacing 20; the scroll area alone stretches.
    auto* options_layout = qobject_cast<QVBoxLayout*>(options->layout());
    QCOMPARE(options_layout->contentsMargins(), QMargins(30, 30, 30, 30));
    QCOMPARE(options_layout->spacing(), 20);
    auto* scroll = options->findChild<QScrollArea*>();
    QVERIFY(scroll && scroll->widgetResizable());
    QCOMPARE(options_layout->stretch(options_layout->indexOf(scroll)), 1);
    auto* rows = qobject_cast<QVBoxLayout*>(scroll->widget()->layout());
    QCOMPARE(rows->spacing(), 12);
    QCOMPARE(rows->count(), 15);  // fourteen rows and the stretch that packs them at the top
    // A stretch is held as a spacer item, so spacerItem() is null for a row widget. A row added
    // after the stretch would end up at index 14 and fail here.
    QVERIFY(rows->itemAt(14)->spacerItem());
    QWidget* row = w.checkbox("temp")->parentWidget();
    QCOMPARE(row->minimumHeight(), 55);
    QCOMPARE(row->layout()->contentsMargins(), QMargins(15, 0, 15, 0));
    const auto row_rules = style_rules::parse(row->styleSheet());
    // Sheets are compared rule by rule after parsing, by selector and then property, so the order
    // and spacing of the text in the sheet do not matter.
    QCOMPARE(row_rules["QWidget"]["background"], QString("#0f0f0f"));
    QCOMPARE(row_rules["QWidget:hover"]["border-color"], QString("rgba(0, 255, 136, 96)"));
    const auto box_rules = style_rules::parse(w.checkbox("temp")->styleSheet());
    QCOMPARE(box_rules["QCheckBox"]["color"], QString("#cccccc"));
    QCOMPARE(box_rules["QCheckBox::indicator"]["width"], QString("20px"));
    QCOMPARE(box_rules["QCheckBox::indicator:checked"]["background"], QString("#00ff88"));
    auto* select_all = options->findChild<QPushButton*>("select_all_button");
    auto* deselect_all = options->findChild<QPushButton*>("deselect_all_button");
    QCOMPARE(select_all->text(), QString("全选"));
    QCOMPARE(deselect_all->text(), QString("取消全选"));
    QCOMPARE(select_all->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(style_rules::parse(deselect_all->styleSheet())["QPushButton:hover"]["color"], QString("#888888"));

    // Results: margins 25, spacing 20; the result list alone stretches.
    auto* results_layout = qobject_cast<QVBoxLayout*>(results->layout());
    QCOMPARE(results_layout->contentsMargins(), QMargins(25, 25, 25, 25));
    QCOMPARE(results_layout->spacing(), 20);
    // Covers every item of the column, so a new widget with a stretch of its own fails too. For an
    // item that is a nested layout widget() is null, which differs from the list and therefore
    // expects 0.
    for (int i = 0; i < results_layout->count(); ++i) {
        const bool is_list = results_layout->itemAt(i)->widget() == w.result_list;
        QCOMPARE(results_layout->stretch(i), is_list ? 2 : 0);
    }
    QCOMPARE(w.large_files_text->maximumHeight(), 80);
    QCOMPARE(w.log_text->maximumHeight(), 80);
    QCOMPARE(w.terminal_log->maximumHeight(), 120);
    QCOMPARE(w.progress_bar->minimumHeight(), 12);
    QCOMPARE(w.progress_bar->maximumHeight(), 14);
    // Equal minimum and maximum make the width fixed, so the text can grow from "0%" to "100%"
    // without moving the bar beside it.
    QCOMPARE(w.progress_percent->minimumWidth(), 50);
    QCOMPARE(w.progress_percent->maximumWidth(), 50);
    QCOMPARE(w.terminal_toggle->size(), QSize(30, 24));
    QCOMPARE(w.terminal_toggle->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(w.drive_combo->minimumWidth(), 120);
    QCOMPARE(w.drive_combo->minimumHeight(), 40);

    // A few telling properties; and no eight-digit colour reaches a sheet unconverted.
    QCOMPARE(style_rules::parse_bare(page->styleSheet())["background"], QString("#0d0d0d"));
    const auto combo = style_rules::parse(w.drive_combo->styleSheet());
    // The last number is the opacity on a scale of 0 to 255: 96 is about 38 percent.
    QCOMPARE(combo["QComboBox"]["border"], QString("2px solid rgba(0, 255, 136, 96)"));
    QCOMPARE(combo["QComboBox:hover"]["background-color"], QString("rgba(0, 255, 136, 16)"));
    QCOMPARE(combo["QComboBox QAbstractItemView"]["selection-color"], QString("#000000"));
    const auto list = style_rules::parse(w.result_list->styleSheet());
    QCOMPARE(list["QListWidget::item"]["background-color"], QString("#111111"));
    QCOMPARE(list["QListWidget::item:selected"]["background-color"], QString("#00ff88"));
    QCOMPARE(style_rules::parse(w.large_files_text->styleSheet())["QTextEdit"]["font-family"],
             QString("Consolas, monospace"));
    QCOMPARE(style_rules::parse(w.log_text->styleSheet())["QTextEdit"]["border"],
             QString("1px solid rgba(0, 255, 136, 64)"));
    QCOMPARE(style_rules::parse(w.terminal_log->styleSheet())["QTextEdit"]["font-size"], QString("10px"));
    QCOMPARE(style_rules::parse(w.total_size_label->styleSheet())["QLabel"]["background-color"],
             QString("rgba(0, 245, 212, 32)"));
    QCOMPARE(style_rules::parse(w.progress_bar->styleSheet())["QProgressBar::chunk"]["background"],
             QString("qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, stop: 0 #00ff88, stop: 1 #00aa55)"));
    // Qt reads eight hex digits as #AARRGGBB, with the opacity first, whereas CSS puts it last. A
    // colour written the CSS way would show with the wrong tint and opacity, so sheets must carry
    // rgba() instead. The search goes through all descendants, not only direct children.
    for (QWidget* child : page->findChildren<QWidget*>())
        QCOMPARE(style_rules::raw_eight_digit_colors(child->styleSheet()), QStringList());
}

void CleanPageTest::construction_selector_window_and_engine_agree_data()
{
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("drive");
    QTest::newRow("C listed second") << QStringList{"D:\\", "C:\\"} << 1 << "C:\\";
    QTest::newRow("no C") << QStringList{"D:\\", "E:\\"} << 0 << "D:\\";
    // An empty combo box has the current index -1. The window and the engine then fall back to
    // C:\, although the selector shows nothing.
    QTest::newRow("no drives") << QStringList{} << -1 << "C:\\";
}

void CleanPageTest::construction_selector_window_and_engine_agree()
{
    QFETCH(QStringList, roots);
    QFETCH(int, index);
    QFETCH(QString, drive);
    // Capturing by reference is fine because the Fixture's constructor calls this before it
    // returns, while roots is still alive.
    Fixture f([&](Fixture& f) {
        std::vector<std::string> list;
        for (const QString& r : roots)
            list.push_back(r.toStdString());
        f.platform.drive_roots = list;
        f.platform.set_env("SystemDrive", std::string("D:"));  // the engine would start on D:
    });
    MainWindow& w = f.w();
    QCOMPARE(w.drive_combo->currentIndex(), index);
    // The selector, the window and its engine agree on the drive.
    QCOMPARE(w.current_drive, drive.toStdString());
    QCOMPARE(w.cleaner.current_drive(), drive.toStdString());
    // On C:\ (or with no drive at all) every box is enabled; a machine
    // without C:\ starts on its first drive, where the system-only boxes are not.
    const bool on_c = drive == "C:\\";
    for (const auto& [key, box] : w.checkboxes) {
        // The four keys are written out here and not taken from the helper, so this list must be
        // kept in step with kSystemOnly.
        const bool system_only = key == "prefetch" || key == "windows_logs" || key == "old_updates" ||
                                 key == "memory_dumps";
        QVERIFY2(box->isEnabled() == (on_c || !system_only), key.c_str());
    }
}

void CleanPageTest::drive_change_enables_system_boxes_only_on_c_and_keeps_ticks()
{
    // Mapping D is enough to get it into the selector; the loop below relies on C at index 0 and D
    // at index 1.
    Fixture f([](Fixture& f) { f.map_d(); });
    MainWindow& w = f.w();
    w.checkbox("prefetch")->setChecked(false);  // one system box unticked, three ticked
    // The ticks are recorded once, before the first change of drive, so a tick lost on the first
    // switch cannot pass as the expected state later.
    std::map<std::string, bool> ticks;
    for (const auto& [key, box] : w.checkboxes)
        ticks[key] = box->isChecked();

    // The selector starts on 0, so each step is a real change; setting the index it already has
    // would send no signal. The steps disable the system boxes, enable them again and disable them
    // a second time.
    for (int index : {1, 0, 1}) {
        w.drive_combo->setCurrentIndex(index);
        const std::string root = index == 0 ? "C:\\" : "D:\\";
        QCOMPARE(w.current_drive, root);
        QCOMPARE(w.cleaner.current_drive(), root);
        for (const auto& [key, box] : w.checkboxes) {
            QCOMPARE(box->isEnabled(), index == 0 || !is_system_only(key));
            QCOMPARE(box->isChecked(), ticks[key]);
        }
    }
}

// Traces one disabled box through both buttons. "memory_dumps" is ticked by code while disabled on
// D: 全选 passes over it and leaves it ticked, the other three system boxes stay unticked, and the
// ten enabled ones get ticked, large files included. 取消全选 then clears it although it is disabled.
void CleanPageTest::select_all_skips_disabled_boxes_deselect_all_does_not()
{
    Fixture f([](Fixture& f) { f.platform.drive_roots = std::vector<std::string>{"C:\\", "D:\\"}; });
    MainWindow& w = f.w();
    w.show();
    QWidget* page = w.content_stack->widget(1);
    auto* select_all = page->findChild<QPushButton*>("select_all_button");
    auto* deselect_all = page->findChild<QPushButton*>("deselect_all_button");

    w.switch_page(1);
    f.click(deselect_all);
    w.drive_combo->setCurrentIndex(1);  // D: the four system boxes are disabled
    // setChecked() works on a disabled box; only a user's click is ignored.
    w.checkbox("memory_dumps")->setChecked(true);
    f.click(select_all);
    for (const auto& [key, box] : w.checkboxes)
        QCOMPARE(box->isChecked(), !is_system_only(key) || key == "memory_dumps");
    f.click(deselect_all);
    for (const auto& [key, box] : w.checkboxes)
        QVERIFY2(!box->isChecked(), key.c_str());
}

void CleanPageTest::scan_needs_a_ticked_enabled_box_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<bool>("on_d");
    QTest::newRow("nothing ticked") << QStringList{} << false;
    // These two boxes are ticked but disabled on D, and a scan counts a box only when it is both.
    QTest::newRow("only system boxes, on D") << QStringList{"prefetch", "memory_dumps"} << true;
}

void CleanPageTest::scan_needs_a_ticked_enabled_box()
{
    QFETCH(QStringList, ticked);
    QFETCH(bool, on_d);
    Fixture f([](Fixture& f) { f.map_d(); });
    MainWindow& w = f.w();
    w.show();
    w.switch_page(1);
    std::vector<std::string> keys;
    for (const QString& k : ticked)
        keys.push_back(k.toStdString());
    // The ticks are set while the window is still on C. Moving to D afterwards keeps them and only
    // disables the boxes, which is the state this row needs.
    f.tick_only(keys);
    if (on_d)
        w.drive_combo->setCurrentIndex(1);
    // The click returns only after the box has closed. The box runs its own event loop, in which
    // BoxAnswerer's timer finds it, notes its text and presses a button, so the next line can read
    // what was seen without waiting.
    f.click(w.scan_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].title, QString("提示"));
    QCOMPARE(f.boxes.seen[0].text, QString("请至少选择一个清理项目"));
    QCOMPARE(int(f.boxes.seen[0].icon), int(QMessageBox::Warning));
    QVERIFY(w.scan_thread == nullptr);
    // The refusal must leave the buttons as they were: scan and clean enabled, stop disabled.
    QVERIFY(f.idle());
    QCOMPARE(w.status_label->text(), QString("就绪 - 请选择清理项目并点击扫描"));
    QVERIFY(w.log_text->isHidden());
}

// Hiding the terminal log must not stop it from collecting: lines that arrive while it is hidden
// are there, in order, once it is shown again. Text that looks like markup must appear as typed,
// so the <b> tags are part of the expected line.
void CleanPageTest::terminal_toggle_keeps_its_lines()
{
    Fixture f;
    MainWindow& w = f.w();
    w.show();
    w.switch_page(1);
    f.click(w.terminal_toggle);
    QVERIFY(w.terminal_log->isHidden());
    QCOMPARE(w.terminal_toggle->text(), QString("▶"));
    w.on_scan_log("[系统] 隐藏时的一行");
    w.on_clean_log("[清理] <b>不是标记</b>");
    f.click(w.terminal_toggle);
    QVERIFY(w.terminal_log->isVisible());
    QCOMPARE(w.terminal_toggle->text(), QString("▼"));
    QCOMPARE(f.lines(w.terminal_log->toPlainText()),
             QStringList({"[系统] Sorvane v2.0.0 已启动", "[系统] 等待用户操作...", "[系统] 隐藏时的一行",
                          "[清理] <b>不是标记</b>"}));
    // Toggling works from the log's own state, also while the page is not on screen.
    w.switch_page(0);
    // With the page off screen isVisible() is false although the log was not hidden. A toggle that
    // went by isVisible() would take it for hidden, show it again and leave the arrow at ▼.
    w.toggle_terminal_log();
    QVERIFY(w.terminal_log->isHidden());
    QCOMPARE(w.terminal_toggle->text(), QString("▶"));
}

// Lines go to the live log only while it is really on screen; hidden with its page, it takes none.
// The status label, the progress bar and the terminal log are updated in both cases.
void CleanPageTest::live_log_only_while_its_page_is_shown()
{
    Fixture f;
    MainWindow& w = f.w();
    f.show_clean_page();
    // The log starts hidden, and the page being on screen does not change that, so it has to be
    // shown by hand for the first half of the test.
    w.log_text->show();

    w.on_scan_progress(42, "正在扫描: 📁 临时文件");
    w.on_scan_message("扫描已取消");
    // The size is rounded to whole megabytes here, 2345.6 to 2346, unlike the two decimals used in
    // the results.
    w.on_scan_file_found(20, 2345.6);
    w.on_scan_log("[扫描] 一行");
    // The time of day differs on every run, so the stamp is checked for its form only and then
    // removed. The loop takes each line by reference so that the removal changes the list compared
    // below.
    const QRegularExpression stamped(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList live = f.lines(w.log_text->toPlainText());
    QCOMPARE(live.size(), 4);
    for (QString& line : live) {
        QVERIFY2(stamped.match(line).hasMatch(), qPrintable(line));
        line.remove(stamped);
    }
    QCOMPARE(live, QStringList({"正在扫描: 📁 临时文件", "扫描已取消", "发现 20 个大型文件，共 2346 MB", "[扫描] 一行"}));
    QCOMPARE(w.status_label->text(), QString("已发现 20 个大型文件 (2346 MB)"));
    QCOMPARE(w.progress_bar->value(), 42);
    QCOMPARE(w.progress_percent->text(), QString("42%"));

    // Another page: the live log counts as hidden; status, bar and terminal still follow.
    w.switch_page(0);
    w.on_clean_progress(77, "正在清理: ⚡ 预读取文件");
    w.on_clean_log("[清理] 另一行");
    // Sent last on purpose of the checks below: the status still shows the clean's progress and
    // the terminal still ends with the line before it, so a scan message reaches neither of them.
    w.on_scan_message("扫描出错: 坏了");
    QCOMPARE(f.lines(w.log_text->toPlainText()).size(), 4);
    QCOMPARE(w.status_label->text(), QString("正在清理: ⚡ 预读取文件"));
    QCOMPARE(w.progress_bar->value(), 77);
    QCOMPARE(w.progress_percent->text(), QString("77%"));
    QVERIFY(w.terminal_log->toPlainText().endsWith("[清理] 另一行"));

    // Called directly, the method hides the log at once, without a wait. isHidden() was false
    // until now, since leaving the page does not count as hiding the log itself.
    w.hide_log_after_delay();
    QVERIFY(w.log_text->isHidden());
}

// Pins the borders between the size classes, each of which belongs to the class below it: green up
// to 100 MB, blue up to 500, amber up to 1024, red above. The unit follows the same rule: 1024 is
// still shown as 1024.00 MB, while 2048 becomes 2.00 GB.
void CleanPageTest::result_rows_by_size_class()
{
    Fixture f;
    MainWindow& w = f.w();
    w.on_scan_result(results_of({{"temp", 100, 4},          // not above 100: green
                                 {"prefetch", 100.5, 3},    // blue
                                 {"recycle_bin", 0, 0},     // size 0: no row, still counted
                                 {"downloads", 500, 2},     // not above 500: blue
                                 {"thumbnails", 500.01, 1}, // amber
                                 {"windows_logs", 1024, 5}, // not above 1024: amber
                                 {"browser_cache", 2048, 6},
                                 {"empty_folders", 0, 7}}));
    // The sizes add up to 4272.51 MB, and divided by 1024 that is 4.17 GB. The 28 files include
    // the 7 empty folders, which have no row of their own because their size is 0.
    QCOMPARE(item_texts(w.result_list),
             QStringList({"📁 临时文件: 100.00 MB (4 个文件)", "⚡ 预读取文件: 100.50 MB (3 个文件)",
                          "📥 下载文件夹(30天前): 500.00 MB (2 个文件)",
                          "\U0001F5BC\U0000FE0F 缩略图缓存: 500.01 MB (1 个文件)",
                          "📋 Windows日志: 1024.00 MB (5 个文件)", "🌐 浏览器缓存: 2.00 GB (6 个文件)",
                          "总计: 4.17 GB (28 个文件)"}));
    // One colour per row in the order above; the last is the total's, which does not depend on its
    // size.
    const QStringList colors = {"#34d399", "#60a5fa", "#60a5fa", "#fbbf24", "#fbbf24", "#ef4444", "#00f5d4"};
    for (int i = 0; i < colors.size(); ++i)
        QCOMPARE(item_color(w.result_list, i), colors[i]);
    const QFont total = w.result_list->item(6)->font();
    QVERIFY(total.bold());
    QCOMPARE(total.pointSize(), 12);
    QVERIFY(!w.result_list->item(0)->font().bold());
    QCOMPARE(w.total_size_label->text(), QString("可清理: 4.17 GB"));
    QCOMPARE(w.file_count_label->text(), QString("文件数: 28"));
    QCOMPARE(w.status_label->text(), QString("扫描完成，发现 4.17 GB 可清理空间"));
    const auto done = style_rules::parse(w.status_label->styleSheet())["QLabel"];
    QCOMPARE(done["color"], QString("#34d399"));
    QCOMPARE(done["background-color"], QString("#051a10"));
    QCOMPARE(done["border"], QString("none"));
    QVERIFY(w.large_files_text->isHidden());
    // All eight categories are kept, also the two of size 0 that got no row.
    QCOMPARE(w.scan_results.size(), std::size_t(8));

    // Nothing to clean: no total row, labels at zero.
    w.on_scan_result(results_of({{"temp", 0, 0}}));
    QCOMPARE(w.result_list->count(), 0);
    QCOMPARE(w.total_size_label->text(), QString("可清理: 0.00 MB"));
    QCOMPARE(w.file_count_label->text(), QString("文件数: 0"));
    QCOMPARE(w.status_label->text(), QString("扫描完成，发现 0.00 MB 可清理空间"));
}

void CleanPageTest::large_file_box_lists_twenty_and_counts_the_rest()
{
    Fixture f;
    MainWindow& w = f.w();
    // This folder is 61 characters long, so the cut after 60 falls inside it and the file's name
    // never shows on the path line.
    const std::string long_dir = "C:\\Users\\me\\Documents\\a folder with a rather long name indeed";
    CategoryResult large = category("large_files", 0, 0);
    // Sizes run from 300 down to 266 MB, 9905 MB in all, and the names from the second on are
    // longer than the 40 characters that are shown.
    for (int i = 0; i < 35; ++i) {
        const std::string name = i == 0 ? "movie_01.mkv" : "file_" + std::to_string(i) + "_" + std::string(40, 'x') + ".bin";
        large.files.push_back(large_file(name, long_dir + "\\" + name, 300 - i));
        large.size_mb += 300 - i;
        ++large.count;
    }
    ScanResults results;
    results.insert("temp", category("temp", 10, 1));
    results.insert("large_files", large);
    w.on_scan_result(results);

    QVERIFY(!w.large_files_text->isHidden());
    const QStringList text = f.lines(w.large_files_text->toPlainText());
    QCOMPARE(text.first(), QString("发现的大型文件（>100MB）:"));
    QCOMPARE(text.at(1), QString());
    // A 12-character name is shown whole, followed by the ellipsis all the same.
    QCOMPARE(text.at(2), QString("  movie_01.mkv... (300.00 MB)"));
    QCOMPARE(text.at(3), QString("     ") + QString::fromStdString(long_dir).left(60) + "...");
    QCOMPARE(text.at(5), QString("  file_1_") + QString(33, 'x') + "... (299.00 MB)");
    // Counts name lines only: they start with exactly two spaces and end with a size, while path
    // lines start with five spaces and the closing line has no size.
    QCOMPARE(text.filter(QRegularExpression("^  \\S.*\\(\\d+\\.\\d\\d MB\\)$")).size(), 20);
    QCOMPARE(text.last(), QString("  ... 还有 15 个文件"));
    QVERIFY(!w.large_files_text->toPlainText().contains("file_20_"));  // the 21st is not listed

    QCOMPARE(item_color(w.result_list, 1), QString("#ef4444"));  // 35 files, several GB
    // What a clean can remove, without the large files, which are only listed.
    QCOMPARE(w.status_label->text(), QString("发现 10.00 MB 可清理，包含大型文件请谨慎处理（大型文件仅列出供查看，不会被清理）"));
    QCOMPARE(w.total_size_label->text(), QString("可清理: 10.00 MB"));
    const auto warn = style_rules::parse(w.status_label->styleSheet())["QLabel"];
    QCOMPARE(warn["color"], QString("#fbbf24"));
    QCOMPARE(warn["background-color"], QString("#1a1505"));
    QCOMPARE(warn["padding"], QString("15px"));

    // Twenty exactly: no line for the rest; a new result replaces the box's text.
    large.files.resize(20);
    results.insert("large_files", large);
    w.on_scan_result(results);
    QVERIFY(!w.large_files_text->toPlainText().contains("还有"));
    QCOMPARE(f.lines(w.large_files_text->toPlainText()).first(), QString("发现的大型文件（>100MB）:"));
}

void CleanPageTest::a_file_in_the_cloud_says_its_size_is_the_part_here()
{
    Fixture f;
    MainWindow& w = f.w();
    CategoryResult large = category("large_files", 500, 2);
    large.files.push_back(large_file("movie.mkv", "C:\\Users\\me\\OneDrive\\movie.mkv", 300));
    // Marks the last file added. Its size then stands only for the part stored on this machine,
    // and the box says so behind the number; the local file below must not get that note.
    large.files.back().content_remote = true;
    large.files.push_back(large_file("local.mkv", "C:\\Users\\me\\Videos\\local.mkv", 200));
    ScanResults results;
    results.insert("large_files", large);
    w.on_scan_result(results);

    const QStringList text = f.lines(w.large_files_text->toPlainText());
    QCOMPARE(text.at(2), QString("  movie.mkv... (300.00 MB，云端文件，仅计本机占用)"));
    QCOMPARE(text.at(5), QString("  local.mkv... (200.00 MB)"));
}

// The ellipsis is added whether or not anything was cut, so a text shorter than the limit, exactly
// as long or even empty gets it too.
void CleanPageTest::cut_with_ellipsis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("shown");
    QTest::newRow("shorter") << "movie_01.mkv" << 40 << "movie_01.mkv...";
    QTest::newRow("exactly") << "abcd" << 4 << "abcd...";
    QTest::newRow("longer") << "abcdef" << 4 << "abcd...";
    QTest::newRow("empty") << "" << 40 << "...";
    // The function takes UTF-8, where each of these characters has three bytes, but the limit
    // counts characters: 4 keeps twelve bytes and not four.
    QTest::newRow("Chinese") << "大型文件备份" << 4 << "大型文件...";
    // An emoji outside the basic plane counts as one character and is never split.
    QTest::newRow("emoji") << "ab\U0001F4BEcd" << 3 << "ab\U0001F4BE...";
}

void CleanPageTest::cut_with_ellipsis()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, shown);
    QCOMPARE(scan_report::cut_with_ellipsis(text.toStdString(), max), shown);
}

// The three reasons not to clean, each with its own text: no scan result at all, no ticked box
// among the scanned categories, and large files as the only match. Only the first is a warning;
// the other two are plain information.
void CleanPageTest::clean_refusals_data()
{
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("no scan yet") << false << QStringList{"temp"} << int(QMessageBox::Warning) << "请先扫描垃圾文件";
    QTest::newRow("nothing ticked from the scan")
        << true << QStringList{"prefetch"} << int(QMessageBox::Information) << "没有可清理的项目";
    QTest::newRow("large files alone") << true << QStringList{"large_files"} << int(QMessageBox::Information)
                                       << "大型文件不会自动清理，请选择其他项目";
}

void CleanPageTest::clean_refusals()
{
    QFETCH(bool, scanned);
    QFETCH(QStringList, ticked);
    QFETCH(int, icon);
    QFETCH(QString, text);
    Fixture f;
    MainWindow& w = f.w();
    w.show();
    w.switch_page(1);
    if (scanned)
        w.on_scan_result(results_of({{"temp", 10, 1}, {"large_files", 500, 3}}));
    std::vector<std::string> keys;
    for (const QString& k : ticked)
        keys.push_back(k.toStdString());
    f.tick_only(keys);
    f.click(w.clean_btn);
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].title, QString("提示"));
    QCOMPARE(f.boxes.seen[0].text, text);
    QCOMPARE(int(f.boxes.seen[0].icon), icon);
    QVERIFY(w.clean_thread == nullptr);
    QVERIFY(f.idle());
}

// The count is made of scanned categories that are ticked, without large files, plus the recycle
// bin whenever it is ticked. Boxes start ticked except for large files, so a row names only those
// to untick.
void CleanPageTest::confirmation_text_data()
{
    QTest::addColumn<QStringList>("scanned");  // key=size
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<bool>("on_d");
    QTest::addColumn<QString>("question");
    const QStringList all_three = {"temp=10", "prefetch=2", "recycle_bin=5"};
    QTest::newRow("with the bin") << all_three << QStringList{} << false
                                  << "确定要清理选中的 3 个项目吗？\n预计可释放 17.00 MB 空间。\n包含回收站清理。";
    QTest::newRow("without the bin") << all_three << QStringList{"recycle_bin"} << false
                                     << "确定要清理选中的 2 个项目吗？\n预计可释放 12.00 MB 空间。";
    // The bin counts as an item although the scan has no result for it, which makes two items, but
    // it adds nothing to the 10 MB. Other ticked boxes without a result are not counted.
    QTest::newRow("bin ticked but not scanned") << QStringList{"temp=10"} << QStringList{} << false
                                                << "确定要清理选中的 2 个项目吗？\n预计可释放 10.00 MB 空间。\n包含回收站清理。";
    // On D the box for "prefetch" is disabled, yet its tick and its 2 MB count. A scan is stricter
    // and leaves disabled boxes out.
    QTest::newRow("a disabled tick still counts") << QStringList{"temp=10", "prefetch=2"} << QStringList{"recycle_bin"}
                                                  << true << "确定要清理选中的 2 个项目吗？\n预计可释放 12.00 MB 空间。";
    // 1536 MB divided by 1024 is 1.50 GB. The 900 MB of large files are ticked and scanned but
    // enter neither the size nor the count.
    QTest::newRow("large files left out") << QStringList{"temp=1536", "large_files=900"} << QStringList{"recycle_bin"}
                                          << false << "确定要清理选中的 1 个项目吗？\n预计可释放 1.50 GB 空间。";
}

void CleanPageTest::confirmation_text()
{
    QFETCH(QStringList, scanned);
    QFETCH(QStringList, unticked);
    QFETCH(bool, on_d);
    QFETCH(QString, question);
    Fixture f([](Fixture& f) { f.platform.drive_roots = std::vector<std::string>{"C:\\", "D:\\"}; });
    MainWindow& w = f.w();
    w.show();
    w.switch_page(1);
    if (on_d)
        w.drive_combo->setCurrentIndex(1);  // before the scan: a change of drive drops its results
    ScanResults results;
    // Splits an entry such as "temp=10" at the equals sign into key and size; the file count is 1
    // throughout, as the question does not show it.
    for (const QString& entry : scanned) {
        const std::string key = entry.section('=', 0, 0).toStdString();
        results.insert(key, category(key, entry.section('=', 1).toDouble(), 1));
    }
    w.on_scan_result(results);
    // Ticked in every row, so that it is the category itself and not a missing tick that keeps
    // large files out of the question.
    w.checkbox("large_files")->setChecked(true);
    for (const QString& key : unticked)
        w.checkbox(key.toStdString())->setChecked(false);
    const QString status = w.status_label->text();

    f.click(w.clean_btn);  // answered No
    QCOMPARE(f.boxes.seen.size(), 1);
    QCOMPARE(f.boxes.seen[0].title, QString("确认清理"));
    QCOMPARE(f.boxes.seen[0].text, question);
    QCOMPARE(int(f.boxes.seen[0].icon), int(QMessageBox::Question));
    // No: nothing started, nothing changed.
    QVERIFY(w.clean_thread == nullptr);
    QVERIFY(f.idle());
    QCOMPARE(w.status_label->text(), status);
    QCOMPARE(w.scan_results.size(), results.size());
}

// One call has to bring the page, the navigation button, the selector, the window's drive and the
// engine's drive into line, and then report it in a toast.
void CleanPageTest::switch_to_drive_clean_selects_the_drive()
{
    Fixture f([](Fixture& f) { f.platform.drive_roots = std::vector<std::string>{"C:\\", "D:\\"}; });
    MainWindow& w = f.w();
    w.show();
    w.switch_to_drive_clean("D:\\");
    QCOMPARE(w.content_stack->currentIndex(), 1);
    QVERIFY(w.nav_buttons[1]->isChecked());
    QCOMPARE(w.drive_combo->currentIndex(), 1);
    QCOMPARE(w.current_drive, std::string("D:\\"));
    QCOMPARE(w.cleaner.current_drive(), std::string("D:\\"));
    QVERIFY(!w.checkbox("prefetch")->isEnabled());
    QCOMPARE(f.toast_text(), QString("已切换到 D:\\ 盘清理界面"));
    QCOMPARE(f.toast_icon(), kSuccessIcon);

    // The drive the selector shows already: no drive change, boxes untouched.
    w.checkbox("prefetch")->setEnabled(true);
    w.switch_to_drive_clean("D:\\");
    QVERIFY(w.checkbox("prefetch")->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The moc file included after it is
// required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(CleanPageTest)
#include "CleanPageTest.moc"
