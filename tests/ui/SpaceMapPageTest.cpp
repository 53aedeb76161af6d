// The space map page: a tree drawn and shown with its list, the pointer on
// the map, zoom and the way back, the cleanable places, and moving an entry
// to the recycle bin through the cleaner's safe path over the fake system.
#include "FixtureDrive.h"
#include "HandBuiltTree.h"
#include "MessageBoxAnswerer.h"
#include "SpaceBreadcrumbs.h"
#include "SpaceLegend.h"
#include "SpaceListModel.h"
#include "SpaceMapPage.h"
#include "SizeFormat.h"
#include "SpaceMapView.h"
#include "SpaceRemovalThread.h"
#include "SpaceTreeBuilder.h"
#include "SpaceTreeMapSource.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace sorvane;
using namespace sorvane::testing;
using Entry = TreemapSource::Entry;

namespace {

// C:\ with a folder of videos, a folder of documents and a loose file.
struct SmallTree {
    std::shared_ptr<HandBuiltTree> tree = std::make_shared<HandBuiltTree>("C:\\");
    Entry videos, documents, big_video, small_video, report, loose;

    SmallTree()
    {
        videos = tree->add_folder(0, "Videos");
        documents = tree->add_folder(0, "Documents");
        big_video = tree->add(videos, 6000000, "holiday.mp4");
        small_video = tree->add(videos, 2000000, "clip.mkv");
        report = tree->add(documents, 1500000, "report.pdf");
        loose = tree->add(0, 500000, "notes.txt");
    }
};

QPoint centre_of(const SpaceMapPage& page, Entry e)
{
    const auto tile = page.frame()->layout.tile_of(e);
    return tile ? page.view()->tile_rect(*tile).center().toPoint() : QPoint(-1, -1);
}

// A file with real bytes: the map counts what lies on the disk, and a
// sparse fixture file takes none.
void write_real(const FixtureDrive& d, const std::string& path, std::size_t size)
{
    const std::filesystem::path p = d.native(path);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    const std::string bytes(size, 'x');
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fake system with drive C: in a scratch folder, its own bin and journal
// folder, and the size tree of a folder of it.
struct FakeDrive {
    FixtureDrive d;
    std::optional<ScopedPlatformOverride> use;
    std::shared_ptr<SpaceTreeMapSource> tree;

    FakeDrive()
    {
        d.fake.set_home(std::string(FixtureDrive::kHome));
        d.fake.set_env("SystemDrive", std::string("C:"));
        d.fake.recycle_bin_items = std::vector<RecycleBinItem>{};
        d.fake.program_folder = d.tree.native(FixtureDrive::kProgramFolder).u8string();
        use.emplace(d.fake);
    }
    bool scan(const std::string& root = "C:\\")
    {
        auto built = SpaceTreeBuilder(d.fake).build(root);
        if (!built)
            return false;
        tree = std::make_shared<SpaceTreeMapSource>(std::move(*built));
        return true;
    }
    Entry find(const std::string& path) const
    {
        for (Entry e = 0; e < tree->entry_count(); ++e)
            if (tree->path(e) == path)
                return e;
        return Entry(0);
    }
    std::vector<std::string> in_bin() const
    {
        std::vector<std::string> paths;
        for (const RecycleBinItem& item : *d.fake.recycle_bin_items)
            paths.push_back(item.path);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

bool wait_for_frame(SpaceMapPage& page, Entry root)
{
    return QTest::qWaitFor([&] { return page.frame() && page.frame()->root == root && !page.busy(); }, 10000);
}

// The page on screen with the tree drawn.
bool show_and_draw(SpaceMapPage& page, std::shared_ptr<SpaceMapTree> tree)
{
    page.resize(1100, 700);
    page.show();
    page.show_tree(std::move(tree));
    return wait_for_frame(page, 0);
}

// Answers the next message box by a key, as a user at the keyboard would.
void press_in_next_box(int key)
{
    QTimer::singleShot(50, [key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box)
            QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
}

}  // namespace

class SpaceMapPageTest : public QObject {
    Q_OBJECT
private slots:
    void a_tree_is_drawn_with_its_list_legend_and_way();
    void the_pointer_selects_zooms_and_goes_back();
    void the_tooltip_names_path_size_and_share();
    void cleanable_places_are_marked_and_counted();
    void a_removal_moves_files_updates_the_figures_and_journals();
    void what_may_not_go_stays();
    void the_list_to_move_never_holds_a_link_or_a_mount();
    void enter_and_escape_in_the_confirmation_move_nothing_data();
    void enter_and_escape_in_the_confirmation_move_nothing();
};

void SpaceMapPageTest::a_tree_is_drawn_with_its_list_legend_and_way()
{
    SmallTree t;
    SpaceMapPage page({"C:\\"});
    QVERIFY(show_and_draw(page, t.tree));
    QVERIFY(!page.frame()->image.isNull());
    QCOMPARE(page.frame()->image.size(), page.view()->size());
    QCOMPARE(page.model()->rowCount(), 3);
    QCOMPARE(page.model()->entry_at(0), t.videos);  // largest first
    QCOMPARE(page.model()->data(page.model()->index(0, SpaceListModel::ShareColumn)).toString(), QString("80.0%"));
    QCOMPARE(page.breadcrumbs()->texts(), QStringList{"C:\\"});
    // Shares of the files' bytes by type.
    QVERIFY(page.legend()->entries().contains("视频 80.0%"));
    QVERIFY(page.legend()->entries().contains("文档 20.0%"));  // the pdf and the txt
}

void SpaceMapPageTest::the_pointer_selects_zooms_and_goes_back()
{
    SmallTree t;
    SpaceMapPage page({"C:\\"});
    QVERIFY(show_and_draw(page, t.tree));

    // A click on the file's tile selects it, and its folder's row in the list.
    QTest::mouseClick(page.view(), Qt::LeftButton, {}, centre_of(page, t.big_video));
    QCOMPARE(page.selected().value(), t.big_video);
    QCOMPARE(page.list()->selectionModel()->selectedRows().value(0).row(), *page.model()->row_of(t.videos));
    QVERIFY(page.recycle_button()->isEnabled());

    // A row of the list selects its entry on the map.
    page.list()->clicked(page.model()->index(*page.model()->row_of(t.loose), 0));
    QCOMPARE(page.view()->selected().value(), t.loose);

    // A double-click inside a folder's tile goes into the folder.
    QTest::mouseDClick(page.view(), Qt::LeftButton, {}, centre_of(page, t.small_video));
    QCOMPARE(page.current_folder(), t.videos);
    QVERIFY(wait_for_frame(page, t.videos));
    QCOMPARE(page.breadcrumbs()->texts(), (QStringList{"C:\\", "Videos"}));
    QCOMPARE(page.model()->rowCount(), 2);
    // A double-click on a file goes nowhere.
    QTest::mouseDClick(page.view(), Qt::LeftButton, {}, centre_of(page, t.big_video));
    QCOMPARE(page.current_folder(), t.videos);

    // Backspace goes back up, and at the top stays there.
    page.view()->setFocus();
    QTest::keyClick(page.view(), Qt::Key_Backspace);
    QCOMPARE(page.current_folder(), Entry(0));
    QTest::keyClick(page.view(), Qt::Key_Backspace);
    QCOMPARE(page.current_folder(), Entry(0));
    // The breadcrumbs go back up too.
    page.zoom_to(t.documents);
    page.breadcrumbs()->findChildren<QPushButton*>().first()->click();
    QCOMPARE(page.current_folder(), Entry(0));
}

void SpaceMapPageTest::the_tooltip_names_path_size_and_share()
{
    SmallTree t;
    t.tree->set_partial(t.documents);
    SpaceMapPage page({"C:\\"});
    page.show_tree(t.tree);
    QCOMPARE(page.tooltip_text(t.small_video), QString("C:\\Videos\\clip.mkv\n大小: 1.91 MB\n占所在文件夹: 25.0%"));
    QCOMPARE(page.tooltip_text(t.documents), QString("C:\\Documents\n大小: ≥ 1.43 MB\n占所在文件夹: 15.0%"));
}

void SpaceMapPageTest::cleanable_places_are_marked_and_counted()
{
    FakeDrive drive;
    const FixtureDrive& d = drive.d;
    write_real(d, "C:\\Windows\\Temp\\a.tmp", 40000);
    write_real(d, "C:\\Windows\\Prefetch\\APP.EXE-1234.pf", 8000);
    write_real(d, "C:\\Windows\\Prefetch\\readme.txt", 8000);  // not a prefetch file
    write_real(d, "C:\\Users\\me\\Videos\\film.mp4", 160000);
    QVERIFY(drive.scan());
    const auto& tree = drive.tree;
    const auto find = [&drive](const std::string& path) { return drive.find(path); };
    SpaceMapPage page({"C:\\"});
    page.resize(900, 600);
    page.show();
    page.show_tree(tree);
    QVERIFY(wait_for_frame(page, 0));
    page.mark_box()->setChecked(true);
    QVERIFY(QTest::qWaitFor([&] { return page.marks() && !page.busy(); }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return page.cleanable_label()->text().startsWith("可清理"); }, 10000));
    QCOMPARE(page.marks()->key_of(find("C:\\Windows\\Temp\\a.tmp")).value_or(""), std::string("temp"));
    QCOMPARE(page.marks()->key_of(find("C:\\Windows\\Prefetch\\APP.EXE-1234.pf")).value_or(""), std::string("prefetch"));
    QVERIFY(!page.marks()->key_of(find("C:\\Windows\\Prefetch\\readme.txt")));
    QVERIFY(!page.marks()->key_of(find("C:\\Users\\me\\Videos\\film.mp4")));
    // The share of the drive's on-disk bytes that a clean would take.
    const auto& frame = *page.frame();
    const std::uint64_t cleanable = tree->size(find("C:\\Windows\\Temp\\a.tmp")) +
                                    tree->size(find("C:\\Windows\\Prefetch\\APP.EXE-1234.pf"));
    QCOMPARE(frame.cleanable_bytes, cleanable);
    QVERIFY(page.cleanable_label()->text().contains(QString("占当前文件夹 %1%").arg(100.0 * cleanable / frame.total_bytes, 0, 'f', 1)));

    // A cleanable file offers its category's place on the clean page.
    page.select(find("C:\\Windows\\Temp\\a.tmp"));
    QVERIFY(page.clean_page_button()->isEnabled());
    QSignalSpy asked(&page, &SpaceMapPage::show_category);
    page.clean_page_button()->click();
    QCOMPARE(asked.value(0).value(0).toString(), QString("temp"));
    page.select(find("C:\\Users\\me\\Videos\\film.mp4"));
    QVERIFY(!page.clean_page_button()->isEnabled());
}

void SpaceMapPageTest::a_removal_moves_files_updates_the_figures_and_journals()
{
    FakeDrive drive;
    FixtureDrive& d = drive.d;
    const std::string old = "C:\\Users\\me\\Videos\\old";
    write_real(d, old + "\\a.mp4", 300000);
    write_real(d, old + "\\sub\\b.mp4", 200000);
    write_real(d, old + "\\changed.mp4", 100000);
    d.dir("C:\\Users\\me\\Keep");
    d.file("C:\\Users\\me\\Keep\\precious.doc", 50000);
    if (!d.dir_link(old + "\\shortcut", "C\\Users\\me\\Keep")) {
#ifdef _WIN32
        QSKIP("no folder link can be made here (Wine 8 makes none; Windows only elevated or in developer mode)");
#endif
        QFAIL("the folder link could not be made");
    }
    write_real(d, "C:\\Users\\me\\Videos\\new.mp4", 70000);
    QVERIFY(drive.scan());
    const auto& tree = drive.tree;
    const auto find = [&drive](const std::string& path) { return drive.find(path); };
    const Entry folder = find(old);
    const Entry videos = find("C:\\Users\\me\\Videos");
    const std::uint64_t root_before = tree->size(0);
    const std::uint64_t a = tree->size(find(old + "\\a.mp4")), b = tree->size(find(old + "\\sub\\b.mp4"));
    const std::uint64_t sub = tree->size(find(old + "\\sub"));  // b and the folder's own listing
    // Changed after the scan: it stays.
    write_real(d, old + "\\changed.mp4", 100001);

    SpaceMapPage page({"C:\\"});
    page.resize(900, 600);
    page.show();
    page.show_tree(tree);
    QVERIFY(wait_for_frame(page, 0));
    page.zoom_to(videos);
    QVERIFY(wait_for_frame(page, videos));
    const Entry a_entry = find(old + "\\a.mp4");
    QVERIFY(page.frame()->layout.tile_of(a_entry));
    page.select(folder);
    MessageBoxAnswerer boxes;
    boxes.queue_answer(QMessageBox::Yes);
    page.recycle_button()->click();
    QCOMPARE(boxes.seen().value(0).title, QString("确认移至回收站"));
    QVERIFY(boxes.seen().value(0).text.contains(QString::fromStdString(old)));
    QVERIFY(QTest::qWaitFor([&] { return !page.busy() && tree->removed(find(old + "\\a.mp4")); }, 10000));

    // In the bin: the two files as the tree saw them. Still there: the
    // changed file, the link and what it leads to, and so the folder.
    QCOMPARE(drive.in_bin(), (std::vector<std::string>{old + "\\a.mp4", old + "\\sub\\b.mp4"}));
    QVERIFY(d.exists(old + "\\changed.mp4"));
    QVERIFY(std::filesystem::is_symlink(d.native(old + "\\shortcut")));
    QVERIFY(d.exists("C:\\Users\\me\\Keep\\precious.doc"));
    QVERIFY(!d.exists(old + "\\sub"));
    QVERIFY(d.exists(old));

    // The figures follow without a new scan.
    QCOMPARE(page.freed_bytes(), a + b);
    QCOMPARE(page.freed_label()->text(), QStringLiteral("已释放 ") + QString::fromStdString(format_size(bytes_to_mib(a + b))));
    QCOMPARE(tree->size(0), root_before - a - sub);
    QVERIFY(!tree->removed(folder));
    QVERIFY(tree->removed(find(old + "\\sub")));
    QVERIFY(a >= 300000 && b >= 200000);
    // The map is drawn again for the new figures, without what went.
    QVERIFY(QTest::qWaitFor([&] { return page.frame()->total_bytes == tree->size(videos); }, 10000));
    QVERIFY(!page.frame()->layout.tile_of(a_entry));
    QVERIFY(page.frame()->layout.tile_of(find(old + "\\changed.mp4")));

    // The journal names each move.
    std::ifstream log(d.tree.native(FixtureDrive::kProgramFolder) / "cleaner.log");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    QVERIFY(all.find("[移至回收站] 文件 300000 字节 | " + old + "\\a.mp4") != std::string::npos);
    QVERIFY(all.find("[移至回收站] 文件 200000 字节 | " + old + "\\sub\\b.mp4") != std::string::npos);
    QVERIFY(all.find("changed.mp4") == std::string::npos);
}

void SpaceMapPageTest::what_may_not_go_stays()
{
    FakeDrive drive;
    FixtureDrive& d = drive.d;
    d.file("C:\\Windows\\System32\\big.dll", 90000);
    d.file("C:\\Users\\me\\Videos\\film.mp4", 90000);
    d.dir("C:\\target");
    if (!d.dir_link("C:\\Users\\me\\link", "C\\target")) {
#ifdef _WIN32
        QSKIP("no folder link can be made here (Wine 8 makes none; Windows only elevated or in developer mode)");
#endif
        QFAIL("the folder link could not be made");
    }
    QVERIFY(drive.scan());
    const auto& tree = drive.tree;
    const auto find = [&drive](const std::string& path) { return drive.find(path); };
    SpaceMapPage page({"C:\\"});
    page.show_tree(tree);
    MessageBoxAnswerer boxes;

    // The system's file: asked, then refused before anything moves.
    QSignalSpy notes(&page, &SpaceMapPage::notify);
    boxes.queue_answer(QMessageBox::Yes);
    page.select(find("C:\\Windows\\System32\\big.dll"));
    page.remove_selected();
    QVERIFY(QTest::qWaitFor([&] { return !page.busy(); }, 10000));
    QVERIFY(d.exists("C:\\Windows\\System32\\big.dll"));
    QVERIFY(!notes.isEmpty());
    QVERIFY(notes.last().value(0).toString().startsWith("不能移至回收站"));
    // A link, the home folder and the scanned root are not offered at all.
    for (const std::string& path : {std::string("C:\\Users\\me\\link"), std::string("C:\\")}) {
        page.select(find(path));
        QVERIFY2(!page.recycle_button()->isEnabled(), path.c_str());
    }
    page.select(find("C:\\Users\\me"));
    boxes.queue_answer(QMessageBox::Yes);
    page.remove_selected();
    QVERIFY(QTest::qWaitFor([&] { return !page.busy(); }, 10000));
    QVERIFY(d.exists("C:\\Users\\me\\Videos\\film.mp4"));
    QVERIFY(d.fake.recycle_bin_items->empty());
    QCOMPARE(page.freed_bytes(), std::uint64_t(0));
}

void SpaceMapPageTest::the_list_to_move_never_holds_a_link_or_a_mount()
{
    HandBuiltTree tree("D:\\");
    const Entry top = tree.add_folder(0, "top");
    const Entry sub = tree.add_folder(top, "sub");
    tree.add(sub, 10, "a.bin");
    tree.add(top, 20, "b.bin");
    const Entry mount = tree.add(top, 0, "mounted", SpaceMapTree::Kind::MountPoint);
    tree.add(mount, 500, "on the other volume.bin");  // as if it had been listed
    tree.add(top, 0, "link", SpaceMapTree::Kind::Link);
    tree.add(top, 0, "pipe", SpaceMapTree::Kind::Other);
    const Entry unreadable = tree.add(top, 0, "locked", SpaceMapTree::Kind::UnreadableFolder);
    tree.add(unreadable, 30, "seen before.bin");
    std::vector<std::string> paths;
    for (const MapRemover::Item& item : SpaceRemovalThread::plan(tree, top))
        paths.push_back(item.path + (item.folder ? "\\" : ""));
    // The files, then the folders, each after everything below it.
    QCOMPARE(paths, (std::vector<std::string>{"D:\\top\\sub\\a.bin", "D:\\top\\b.bin", "D:\\top\\sub\\",
                                              "D:\\top\\"}));
}

void SpaceMapPageTest::enter_and_escape_in_the_confirmation_move_nothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void SpaceMapPageTest::enter_and_escape_in_the_confirmation_move_nothing()
{
    QFETCH(int, key);
    FakeDrive drive;
    FixtureDrive& d = drive.d;
    d.file("C:\\Users\\me\\Videos\\film.mp4", 90000);
    QVERIFY(drive.scan("C:\\Users\\me\\Videos"));
    const auto& tree = drive.tree;
    SpaceMapPage page({"C:\\"});
    page.show_tree(tree);
    page.select(tree->child(0, 0));
    bool asked = false;
    QTimer::singleShot(50, [&asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        asked = box && box->defaultButton() == box->button(QMessageBox::No);
    });
    press_in_next_box(key);
    page.remove_selected();
    QVERIFY(!page.busy());
    QTest::qWait(100);
    QVERIFY(d.exists("C:\\Users\\me\\Videos\\film.mp4"));
    QVERIFY(d.fake.recycle_bin_items->empty());
    QVERIFY(asked);  // and the box had No as its default
}

QTEST_MAIN(SpaceMapPageTest)
#include "SpaceMapPageTest.moc"
