// A clean the user can follow and stop: the bar and the live log move while
// a category removes its files, and "停止" ends the clean between two files.
#include "AnimatedButton.h"
#include "CleanPageFixture.h"

#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QTextEdit>

#include <chrono>
#include <thread>

using namespace clean_page_testing;

namespace {

// Backslashes are doubled for the C++ literal, and there is no trailing separator, so callers
// append "\\f0.tmp" and so on.
const std::string kTemp = "C:\\Users\\me\\AppData\\Local\\Temp";

// Cuts the leading "[hh:mm:ss] " from every line, so that callers can match a message from its
// first character. Blank lines stay in the list as empty strings.
QStringList live_lines(const MainWindow& w)
{
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList out;
    for (QString line : w.log_text->toPlainText().split('\n'))
        out << line.remove(stamp);
    return out;
}

// Gives an empty list when the journal cannot be opened, so check isEmpty() before calling last().
// Empty parts are skipped because a closing newline would otherwise make last() an empty string.
QStringList journal_lines(const Fixture& f)
{
    QFile file(QString::fromStdString((f.tree.native("program") / "cleaner.log").u8string()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Setup step handed to the Fixture constructor: it points the program folder into the test's own
// tree, where journal_lines() then looks for cleaner.log.
std::function<void(Fixture&)> journal_in_tree()
{
    return [](Fixture& fx) {
        fx.tree.make_dir("program");
        fx.platform.program_folder = fx.tree.native("program").u8string();
    };
}

}  // namespace

// Qt Test runs each private slot as a separate test. Each one builds its own Fixture, so they
// share no files or window and can run in any order.
class CleanStopTest : public QObject {
    Q_OBJECT
private slots:
    void stop_ends_the_clean_between_two_files();
    void the_bar_and_the_log_follow_the_files_removed();
    void the_stop_button_is_greyed_while_idle();
};

void CleanStopTest::stop_ends_the_clean_between_two_files()
{
    Fixture f(journal_in_tree());
    // With 1024 bytes per file, the 20 removed before the stop make 20480 bytes, about 0.0195 MB,
    // which the messages below round to 0.02 MB.
    for (int i = 0; i < 200; ++i)
        f.file(kTemp + "\\f" + std::to_string(i) + ".tmp", 1024);
    f.file("C:\\Windows\\Prefetch\\A.pf", MiB);
    MainWindow& w = f.w();
    f.show_clean_page();
    f.tick_only({"temp", "prefetch"});
    QVERIFY(f.scan_and_wait());

    // The 20th removal waits until the user has pressed "停止".
    std::atomic<int> removals{0};
    // The hook blocks inside the 20th removal while the test goes on to press the button, so the
    // counter is atomic. It holds references to locals and is cleared once the window is idle
    // again.
    f.platform.on_remove = [&](const std::string&) {
        if (++removals == 20)
            f.gate.wait_here();
    };
    // One answer for each box expected: Yes to the question before the clean, Ok to the closing
    // report, which is therefore seen[1].
    f.boxes.answers << QMessageBox::Yes << QMessageBox::Ok;
    f.click(w.clean_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    QVERIFY(w.cancel_btn->isEnabled());
    f.click(w.cancel_btn);
    // Checked while the gate is still shut: the clean cannot finish and replace this text first.
    QCOMPARE(w.status_label->text(), QStringLiteral("正在停止..."));
    f.gate.open();
    QTRY_COMPARE_WITH_TIMEOUT(f.boxes.seen.size(), 2, kWorkerTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
    f.platform.on_remove = nullptr;

    // The one removal under way went; none started after the stop.
    QCOMPARE(removals.load(), 20);
    int left = 0;
    for (int i = 0; i < 200; ++i)
        left += f.exists(kTemp + "\\f" + std::to_string(i) + ".tmp") ? 1 : 0;
    QCOMPARE(left, 180);
    QVERIFY(f.exists("C:\\Windows\\Prefetch\\A.pf"));  // never reached

    const QString prefetch = QString::fromStdString(w.cleaner.get_category_name("prefetch"));
    const auto done = f.boxes.seen[1];
    QCOMPARE(done.title, QStringLiteral("已停止"));
    QCOMPARE(done.text, QStringLiteral("清理已停止。"));
    QCOMPARE(done.details, QStringLiteral("已删除 20 个文件，共 0.02 MB。\n没有失败的项目。\n"
                                          "清理已停止：已删除的文件不会恢复，其余文件未处理。\n未进行: ") +
                               prefetch);
    QCOMPARE(f.toast_text(), QStringLiteral("清理已停止: 已清理 20 个文件，释放 0.02 MB"));
    QCOMPARE(f.toast_icon(), kWarningIcon);
    QCOMPARE(w.status_label->text(), QStringLiteral("清理已停止"));
    const QString log = w.terminal_log->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("[系统] 清理已停止: 📁 临时文件 还有 180 个文件未处理")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("[系统] 清理已停止! 已清理 20 个文件，释放 0.02 MB；未进行: ") + prefetch));
    QVERIFY(!log.contains(QStringLiteral("清理完成!")));
    // The journal says the same, and names no file that stayed as removed.
    const QStringList journal = journal_lines(f);
    QVERIFY2(!journal.isEmpty() && journal.last().contains(QStringLiteral(" 清理已停止  共删除 20 个文件")) &&
                 journal.last().endsWith(QStringLiteral("，未进行: ") + prefetch),
             qPrintable(journal.join('\n')));
    // One line per removed file: a journal that also listed any of the 180 survivors as deleted
    // would exceed 20.
    QCOMPARE(journal.filter(QStringLiteral("[删除] 文件 ")).size(), 20);
    QVERIFY(journal.filter(QStringLiteral("[失败]")).isEmpty());

    // The next clean is a whole one again.
    QVERIFY(f.scan_and_wait());
    // The file in Prefetch that the stopped clean never reached must now go, which shows that the
    // earlier stop request does not carry over.
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    QVERIFY(!f.exists("C:\\Windows\\Prefetch\\A.pf"));
}

void CleanStopTest::the_bar_and_the_log_follow_the_files_removed()
{
    Fixture f;
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        f.file(kTemp + "\\f" + std::to_string(i) + ".tmp", 1024);
    MainWindow& w = f.w();
    f.show_clean_page();
    // No prefetch file is added here, yet ticking that category still gives it half of the bar.
    f.tick_only({"temp", "prefetch"});
    QVERIFY(f.scan_and_wait());
    // Slow enough for the clean to be followed: about a second for the category.
    f.platform.on_remove = [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(3)); };
    QList<int> bar;
    // valueChanged fires only when the value differs from the previous one, so the list holds the
    // bar's steps without repeats in a row.
    connect(w.progress_bar, &QProgressBar::valueChanged, this, [&bar](int v) { bar << v; });
    f.boxes.answers << QMessageBox::Yes;
    f.click(w.clean_btn);
    QTRY_COMPARE_WITH_TIMEOUT(w.status_label->text(), QString("清理完成"), kWorkerTimeout);
    f.platform.on_remove = nullptr;

    const QString temp = QString::fromStdString(w.cleaner.get_category_name("temp"));
    // Only progress lines with the full total match, such as "已清理 120 / 300 个文件".
    const QStringList reports =
        live_lines(w).filter(QRegularExpression(QStringLiteral("^正在清理: .*，已清理 \\d+ / %1 个文件$").arg(kFiles)));
    QVERIFY2(reports.size() >= 2, qPrintable(live_lines(w).join('\n')));
    // Starts below zero so that a first report of 0 files passes.
    int last = -1;
    for (const QString& line : reports) {
        QVERIFY2(line.startsWith(QStringLiteral("正在清理: ") + temp), qPrintable(line));
        // From "已清理 120 / 300 个文件" the first section leaves "120 / 300 个文件", and the cut at the
        // first space leaves 120.
        const int done = line.section(QStringLiteral("已清理 "), 1).section(' ', 0, 0).toInt();
        QVERIFY(done >= last);
        last = done;
    }
    QCOMPARE(reports.last(), QStringLiteral("正在清理: %1，已清理 %2 / %2 个文件").arg(temp).arg(kFiles));
    // Temporary files are the first of two categories: their files fill the
    // first half of the bar, which moves before the second begins.
    QVERIFY2(std::any_of(bar.begin(), bar.end(), [](int v) { return v > 0 && v < 50; }),
             qPrintable(QString::number(bar.size())));
    // The last value is left out here and compared with 100 on its own. The any_of check above has
    // already ruled out an empty list, for which end() - 1 would be invalid.
    QVERIFY(std::is_sorted(bar.begin(), bar.end() - 1));
    QCOMPARE(bar.last(), 100);
}

void CleanStopTest::the_stop_button_is_greyed_while_idle()
{
    Fixture f;
    f.file("C:\\Users\\me\\Downloads\\new.zip");
    MainWindow& w = f.w();
    f.show_clean_page();
    QVERIFY(!w.cancel_btn->isEnabled());
    // Column 0 at half height lies on the left edge, clear of the corners, so the sample is the
    // border colour and not the label or the fill.
    const QColor idle = w.cancel_btn->grab().toImage().pixelColor(0, w.cancel_btn->height() / 2);
    // Must be set before the scan starts: it holds the scan at this folder, keeping the window
    // busy while the second colour is sampled.
    f.hold_at("C:\\Users\\me\\Downloads");
    f.tick_only({"downloads"});
    f.click(w.scan_btn);
    QTRY_VERIFY_WITH_TIMEOUT(f.gate.reached.load(), kWorkerTimeout);
    const QColor working = w.cancel_btn->grab().toImage().pixelColor(0, w.cancel_btn->height() / 2);
    // The scan is released before the colours are judged, because a failing QVERIFY2 returns at
    // once and would leave the worker waiting at the gate.
    f.gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), kWorkerTimeout);
    // Its edge is the danger red only while it can do something.
    QVERIFY2(working.red() > 200 && working.green() < 120, qPrintable(working.name()));
    // Grey here means red and green less than 16 apart, and dark means red below 96.
    QVERIFY2(qAbs(idle.red() - idle.green()) < 16 && idle.red() < 0x60, qPrintable(idle.name()));
}

QTEST_MAIN(CleanStopTest)
#include "CleanStopTest.moc"
