// The whole program path without fakes: the real window over the real Linux
// platform, whose drives are folders of a fixture tree mapped through
// SORVANE_DRIVES. The platform is built once per process, on first use, so
// this program sets the environment in initTestCase before anything asks for it.
#include "AnimatedButton.h"
#include "CleanThread.h"
#include "FixtureTree.h"
#include "MainWindow.h"
#include "ScreenArea.h"
#include "MessageBoxAnswerer.h"
#include "PlatformServices.h"
#include "ReviewDialog.h"
#include "ReviewRowDelegate.h"
#include "ScanThread.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTextDocument>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kDay = 24 * 3600;
constexpr std::uint64_t kMiB = 1048576;

const char* const kHome = "C/Users/demo";
const char* const kLocal = "C/Users/demo/AppData/Local";

struct FixtureFile {
    std::string path;  // relative to the tree, '/' separated
    std::uint64_t size;
    std::optional<std::int64_t> age_seconds;
    bool removed;  // by a clean of drive D: with every enabled category ticked
};

// What the clean of D: removes and what it must leave: the system-only
// categories are disabled there, the temporary folder of a non-system drive
// is only measured, and large files are never removed.
std::vector<FixtureFile> fixture_files()
{
    const std::string home = kHome;
    const std::string local = kLocal;
    return {
        // The user's TEMP: files and an emptied subfolder go.
        {local + "/Temp/setup.tmp", 3 * kMiB, {}, true},
        {local + "/Temp/nested/part.tmp", 2 * kMiB, {}, true},
        // Downloads: only direct files older than 30 days.
        {home + "/Downloads/old-installer.exe", 40 * kMiB, 60 * kDay, true},
        {home + "/Downloads/recent.pdf", kMiB, kDay, false},
        {home + "/Downloads/keep/old-archive.zip", 5 * kMiB, 90 * kDay, false},
        // Thumbnail caches.
        {local + "/Microsoft/Windows/Explorer/thumbcache_256.db", 8 * kMiB, {}, true},
        {local + "/Microsoft/Windows/Explorer/iconcache_32.db", kMiB, {}, true},
        {local + "/Microsoft/Windows/Explorer/Thumbs.DB", kMiB, {}, false},
        {local + "/Microsoft/Windows/Explorer/notes.txt", 100, {}, false},
        // Browser caches: the Chrome cache folder goes as a whole, and so does
        // each cache folder of a Firefox profile; the profile's own data stays.
        {local + "/Google/Chrome/User Data/Default/Cache/Cache_Data/f_000001", 600 * 1024, {}, true},
        {local + "/Google/Chrome/User Data/Default/Cache/Cache_Data/f_000002", 900 * 1024, {}, true},
        {local + "/Mozilla/Firefox/Profiles/abc.default/cache2/entry", 2 * kMiB, {}, true},
        {local + "/Mozilla/Firefox/Profiles/abc.default/places.sqlite", kMiB, {}, false},
        // System caches: the update download folder (on the system drive
        // whatever drive is chosen) and INetCache; the patch cache is only measured.
        {"C/Windows/SoftwareDistribution/Download/8d3f/kb5034441.cab", 30 * kMiB, {}, true},
        {local + "/Microsoft/Windows/INetCache/IE/banner.png", 2 * kMiB, {}, true},
        {"C/Windows/Installer/$PatchCache$/Managed/patch.msp", 4 * kMiB, {}, false},
        // Software caches take the crash dumps of the user's programs.
        {local + "/CrashDumps/explorer.exe.dmp", 6 * kMiB, {}, true},
        // System-only categories (disabled on D:).
        {"C/Windows/Prefetch/CHROME.EXE-4A1B2C3D.pf", 200 * 1024, {}, false},
        {"C/Windows/Logs/CBS/CBS.log", 9 * kMiB, {}, false},
        {"C/Windows/WinSxS/Backup/servicing.manifest", kMiB, {}, false},
        {"C/Windows/Temp/cab_1.tmp", 3 * kMiB, {}, false},
        // D:'s own Temp is measured for D: but never cleaned.
        {"D/Temp/render-cache.bin", 7 * kMiB, {}, false},
        // A large file: reported, never removed.
        {"D/Users/demo/Videos/raw-footage.mov", 150 * kMiB, {}, false},
        // The recycle bin (the Trash of the scratch data folder) is emptied.
        {"xdg-data/Trash/files/old-slides.pptx", 3 * kMiB, {}, true},
        {"xdg-data/Trash/info/old-slides.pptx.trashinfo", 80, {}, true},
    };
}

std::set<std::string> files_under(const fs::path& root)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), root).generic_u8string());
    return files;
}

QString plain_text_of(const QString& rich_text)
{
    QTextDocument doc;
    doc.setHtml(rich_text);
    return doc.toPlainText();
}

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void card_press_scan_and_clean_drive_d();
    void an_item_unticked_in_the_review_survives_the_clean();

private:
    std::unique_ptr<FixtureTree> tree;
};

void EndToEndTest::initTestCase()
{
#ifdef _WIN32
    // The fixture's drives C: and D: are folders mapped by the Linux
    // stand-in's drive map; the Win32 platform works on the system's own
    // drives, where this test's clean would remove real files. On Windows
    // (under Wine in CI) the whole path is the launcher's end-to-end check
    // instead: the real program scanning the prefix's C:.
    QSKIP("needs the Linux stand-in's drive map (SORVANE_DRIVES); on Windows the launcher's end-to-end check runs instead");
#endif
    tree = std::make_unique<FixtureTree>();
    for (const FixtureFile& file : fixture_files())
        tree->write_file(file.path, file.size, file.age_seconds);
    tree->make_dir("D/Projects/empty");
    const std::string trash_info = "[Trash Info]\nPath=/home/demo/old-slides.pptx\nDeletionDate=2026-01-10T09:30:00\n";
    {
        QFile info(QString::fromStdString(tree->native("xdg-data/Trash/info/old-slides.pptx.trashinfo").u8string()));
        QVERIFY(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(trash_info.c_str());
    }

    const auto native = [this](const char* relative) { return QByteArray::fromStdString(tree->native(relative).u8string()); };
    // Everything the program reads lies in the tree: drives, home, TEMP/TMP,
    // APPDATA and the recycle bin.
    qputenv("SORVANE_DRIVES", "C=" + native("C") + ";D=" + native("D"));
    qputenv("SystemDrive", "C:");
    qputenv("USERPROFILE", "C:\\Users\\demo");
    qputenv("TEMP", native("C/Users/demo/AppData/Local/Temp"));
    qputenv("TMP", native("C/Users/demo/AppData/Local/Temp"));
    qputenv("APPDATA", "C:\\Users\\demo\\AppData\\Roaming");
    qputenv("XDG_DATA_HOME", native("xdg-data"));
    qunsetenv("TMPDIR");

    // The real platform, built now from that environment.
    const Result<std::vector<std::string>> roots = platform_services().list_drive_roots();
    QVERIFY(roots.ok());
    QCOMPARE(*roots, (std::vector<std::string>{"C:\\", "D:\\"}));
}

void EndToEndTest::card_press_scan_and_clean_drive_d()
{
    const std::set<std::string> before = files_under(tree->native());
    ScreenArea::set_override(QRect(0, 0, 2560, 1600));  // not the offscreen 800 x 600
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(500);  // past the entrance effect
    QTRY_VERIFY(w.content_stack->isVisible());
    MessageBoxAnswerer answerer;

    // A press on D:'s card, on its hint line, as a real press arrives.
    QCOMPARE(w.disk_progress_bars.size(), std::size_t(2));
    QWidget* card = w.disk_progress_bars.at("D:\\")->parentWidget();
    QLabel* hint = nullptr;
    for (QLabel* label : card->findChildren<QLabel*>())
        if (label->text() == "点击进入清理")
            hint = label;
    QVERIFY(hint);
    const QPoint at = hint->mapTo(&w, hint->rect().center());
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(w.content_stack->currentIndex(), 1);
    QCOMPARE(w.current_drive, std::string("D:\\"));
    QCOMPARE(w.drive_combo->currentData().toString(), QString("D:\\"));
    for (const char* system_only : {"prefetch", "windows_logs", "old_updates", "memory_dumps"})
        QVERIFY2(!w.checkbox(system_only)->isEnabled(), system_only);

    // Every enabled category, then a scan through the page's own buttons.
    QPushButton* select_all = nullptr;
    for (QPushButton* button : w.content_stack->widget(1)->findChildren<QPushButton*>())
        if (button->text() == "全选")
            select_all = button;
    QVERIFY(select_all);
    QTest::mouseClick(select_all, Qt::LeftButton);
    QTest::mouseClick(w.scan_btn, Qt::LeftButton);
    QVERIFY(w.scan_thread != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(w.scan_thread->isFinished() && w.scan_btn->isEnabled(), 60000);

    const std::vector<std::string> scanned = {"temp",          "recycle_bin",  "downloads",   "thumbnails",
                                              "browser_cache", "system_cache", "large_files", "duplicate_files",
                                              "empty_folders", "software_cache"};
    QCOMPARE(w.scan_results.keys(), scanned);
    const CategoryResult* large = w.scan_results.find("large_files");
    QCOMPARE(large->count, qint64(1));
    // D:\Temp and the user's TEMP: three files.
    QCOMPARE(w.scan_results.find("temp")->count, qint64(3));
    QVERIFY(w.result_list->count() > 0);
    QVERIFY(answerer.seen().isEmpty());

    // Marks on the dashboard that only a refresh replaces.
    for (const auto& [root, label] : w.disk_info_labels) {
        label->setText("stale");
        w.disk_progress_bars.at(root)->reset();
    }

    answerer.queue_answer(QMessageBox::Yes);  // the confirmation
    answerer.queue_answer(QMessageBox::Ok);   // the "done" box
    QTest::mouseClick(w.clean_btn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 2, 60000);
    QVERIFY(w.clean_thread != nullptr);
    QTRY_VERIFY(w.clean_thread->isFinished());

    const MessageBoxAnswerer::Seen confirm = answerer.seen()[0];
    QCOMPARE(confirm.title, QString("确认清理"));
    // Ticked and scanned, large files left out: nine categories, the bin among them.
    QVERIFY2(confirm.text.startsWith("确定要清理选中的 9 个项目吗？\n预计可释放 "), qPrintable(confirm.text));
    QVERIFY2(confirm.text.endsWith(" 空间。\n包含回收站清理。"), qPrintable(confirm.text));
    QCOMPARE(answerer.seen()[1].title, QString("完成"));
    QCOMPARE(answerer.seen()[1].text, QString("清理完成！磁盘空间已释放。"));

    // Exactly the expected files are gone.
    std::set<std::string> expected_gone;
    for (const FixtureFile& file : fixture_files())
        if (file.removed)
            expected_gone.insert(file.path);
    const std::set<std::string> after = files_under(tree->native());
    std::set<std::string> gone;
    for (const std::string& path : before)
        if (!after.count(path))
            gone.insert(path);
    QCOMPARE(gone, expected_gone);
    QVERIFY(after.size() + gone.size() == before.size());  // nothing appeared either
    // Emptied folders below a temporary location go; the location and the
    // other folders stay.
    QVERIFY(!fs::exists(tree->native("C/Users/demo/AppData/Local/Temp/nested")));
    QVERIFY(fs::is_directory(tree->native("C/Users/demo/AppData/Local/Temp")));
    QVERIFY(!fs::exists(tree->native("C/Users/demo/AppData/Local/Google/Chrome/User Data/Default/Cache")));
    QVERIFY(fs::is_directory(tree->native("D/Projects/empty")));

    // The window is back at rest and the dashboard shows fresh figures.
    QVERIFY(w.scan_results.empty());
    QCOMPARE(w.status_label->text(), QString("清理完成"));
    QCOMPARE(w.result_list->count(), 0);
    const QRegularExpression figures("^\\d+\\.\\d GB 可用 / \\d+\\.\\d GB 总计$");
    for (const auto& [root, label] : w.disk_info_labels) {
        QVERIFY2(figures.match(plain_text_of(label->text())).hasMatch(), qPrintable(label->text()));
        const int bar = w.disk_progress_bars.at(root)->value();
        QVERIFY(bar >= 0 && bar <= 100);
    }
}

// The review's choice reaches the real removal: the paths the scan listed
// are the paths the clean removes, so the one unticked stays.
void EndToEndTest::an_item_unticked_in_the_review_survives_the_clean()
{
    const std::string temp = "C/Users/demo/AppData/Local/Temp/review";
    tree->write_file(temp + "/Keep Me (1).tmp", 2 * kMiB);
    tree->write_file(temp + "/go.tmp", kMiB);
    ScreenArea::set_override(QRect(0, 0, 2560, 1600));  // not the offscreen 800 x 600
    MainWindow w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.switch_page(1);
    QTRY_VERIFY(w.result_list->isVisible());
    w.drive_combo->setCurrentIndex(w.drive_combo->findData(QStringLiteral("C:\\")));
    w.deselect_all();
    w.checkbox("temp")->setChecked(true);
    QTest::mouseClick(w.scan_btn, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w.scan_thread->isFinished() && w.scan_btn->isEnabled(), 60000);

    QListWidgetItem* row = nullptr;
    for (int i = 0; i < w.result_list->count(); ++i)
        if (w.result_list->item(i)->data(ReviewRowDelegate::kKeyRole).toString() == "temp")
            row = w.result_list->item(i);
    QVERIFY(row);
    bool reviewed = false;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ReviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        ReviewItemModel& model = *dialog->model();
        for (int r = 0; r < model.rowCount(); ++r) {
            if (model.path_at(r) == QStringLiteral("C:\\Users\\demo\\AppData\\Local\\Temp\\review\\Keep Me (1).tmp"))
                reviewed = model.setData(model.index(r, ReviewItemModel::kName), Qt::Unchecked, Qt::CheckStateRole);
        }
        dialog->accept();
    });
    poll.start();
    const QRect button = ReviewRowDelegate::button_rect(w.result_list->visualItemRect(row));
    QTest::mouseClick(w.result_list->viewport(), Qt::LeftButton, {}, button.center());
    QVERIFY(reviewed);

    MessageBoxAnswerer answerer;
    answerer.queue_answer(QMessageBox::Yes);
    answerer.queue_answer(QMessageBox::Ok);
    QTest::mouseClick(w.clean_btn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen().size(), 2, 60000);
    QTRY_VERIFY(w.clean_thread->isFinished());
    QVERIFY(fs::exists(tree->native(temp + "/Keep Me (1).tmp")));
    QVERIFY(!fs::exists(tree->native(temp + "/go.tmp")));
}

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
