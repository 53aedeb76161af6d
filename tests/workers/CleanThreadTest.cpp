#include "FixtureTree.h"
#include "WorkerRecorder.h"

#include <QFile>
#include <QtTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// The worker's "MB" is this same unit, so a file of one MiB is reported as exactly 1.00 MB.
constexpr std::uint64_t MiB = 1048576;

// These labels are compared character for character with the worker's output, emoji included.
const QString kPrefetch = QStringLiteral("⚡ 预读取文件");
const QString kEmptyFolders = QStringLiteral("📂 空文件夹清理");
// U+FE0F is an invisible variation selector. Without it the label looks much the same but no
// longer equals the worker's text.
const QString kRecycleBin = QStringLiteral("\U0001F5D1\uFE0F 回收站");

// A bin whose emptying fails with something that is not a standard
// exception: no platform reports that as a value, but nothing may bring the
// whole clean down either.
class ThrowingBinPlatform : public ObservedPlatform {
public:
    // An int slips past a handler for std::exception, so only a catch-all can stop it; with no
    // message to read, the worker reports "unknown error".
    Result<RecycleBinEmptying> empty_recycle_bin(const RecycleBinFilter&) override { throw 42; }
};

}  // namespace

// Qt Test calls init before and cleanup after each test slot, so no test sees files, bin items or
// journal lines left by another.
class CleanThreadTest : public QObject {
    Q_OBJECT

private:
    // The order of these three matters: members are destroyed in reverse, so the override goes
    // before the platform it refers to, and the platform before the tree its drive is mapped into.
    std::unique_ptr<FixtureTree> tree;
    std::unique_ptr<ObservedPlatform> platform;
    std::unique_ptr<ScopedPlatformOverride> guard;

    // Starts the worker and returns once its thread has ended, so the caller may then read the
    // recorder and the disk without racing it. A check that fails in here returns from this helper
    // only, not from the calling test.
    void run_to_end(CleanThread& worker, WorkerRecorder& rec)
    {
        // Watching comes before the start, or the first lines could be missed and every position
        // in the list would shift.
        rec.watch(&worker);
        worker.start();
        // The waiting macro keeps the event loop turning, which signals queued from the worker
        // thread need in order to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 60000);
        // The finishing signal can arrive while the thread is still winding down, and destroying a
        // QThread that still runs is fatal.
        QVERIFY(worker.wait(10000));
    }

private slots:
    void init()
    {
        tree = std::make_unique<FixtureTree>();
        tree->make_dir("C");
        platform = std::make_unique<ObservedPlatform>();
        platform->map_drive('C', tree->windows_path("C"));
        platform->set_home(std::string("C:\\Users\\me"));
        // The list is set although it is empty, so a test can read what the clean put into the
        // bin.
        platform->recycle_bin_items = std::vector<RecycleBinItem>{};
        tree->make_dir("program");
        // This folder receives cleaner.log. It lies beside the directory mapped as C:, not inside
        // it, so the journal is not among the files on the drive.
        platform->program_folder = tree->native("program").u8string();
        // Installed last, when the platform is fully set up.
        guard = std::make_unique<ScopedPlatformOverride>(*platform);
    }

    // What a scan of empty folders listed, as the window keeps it.
    std::shared_ptr<const ScanItemStore> empty_folders_scanned()
    {
        // Shared, because the worker keeps the list for its clean. A failed scan gives a null
        // pointer instead of a partial list.
        auto items = std::make_shared<ScanItemStore>();
        DiskCleaner scanner(*platform);
        scanner.set_item_sink([&items](const ScanItem& item) { items->add(item); });
        if (!scanner.scan_empty_folders().ok())
            return nullptr;
        // The store is finished after the last item has been added and before it is handed out as
        // const.
        items->finish();
        return items;
    }

    // Gives the journal without blank lines, or an empty list if it cannot be opened. Like the
    // other helpers that return a value, it is not run as a test although it stands among the
    // slots, because Qt Test runs only slots returning void.
    QStringList journal_lines() const
    {
        // The file is opened without text translation, so a carriage return would stay in the line
        // and fail the exact comparisons.
        QFile file(QString::fromStdString(tree->native("program/cleaner.log").u8string()));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void cleanup()
    {
        // The override must go while the platform it points to still exists.
        guard.reset();
        platform.reset();
        tree.reset();
    }

    // Three copies of one file in the home, as a scan found them, none chosen.
    DuplicateSelection three_copies_scanned()
    {
        // Equal size and content make the three files one duplicate group.
        for (const char* dir : {"a", "b", "c"})
            tree->write_file(std::string("C/Users/me/") + dir + "/x.bin", 3000);
        DiskCleaner scanner(*platform);
        const ScanResult scanned = scanner.scan_duplicate_files("C:\\");
        // QCOMPARE cannot stand here, since it expands to a bare return. An empty selection is
        // returned instead, and callers check for exactly one group.
        if (!scanned.ok() || scanned->duplicate_groups.size() != 1)
            return {};
        return DuplicateSelection(scanned->duplicate_groups);
    }

    // Two cleans share one scan: the first with nothing chosen must leave all three files, the
    // second must move only the copy chosen in between.
    void duplicate_clean_moves_exactly_the_chosen_copies()
    {
        DuplicateSelection selection = three_copies_scanned();
        QCOMPARE(int(selection.groups().size()), 1);
        {
            CleanThread worker({"duplicate_files"}, "C:\\");
            worker.set_duplicate_selection(selection);
            WorkerRecorder rec;
            run_to_end(worker, rec);
            QVERIFY(rec.events.contains(QStringLiteral("log [完成] \U0001F4C4 重复文件查找: 未选择要删除的副本，没有移除任何文件")));
            for (const char* dir : {"a", "b", "c"})
                QVERIFY(tree->exists(std::string("C/Users/me/") + dir + "/x.bin"));
        }
        // Group 0, copy 2: the third path, in folder c, as the expected log line shows.
        QVERIFY(selection.set_chosen(0, 2, true));
        {
            CleanThread worker({"duplicate_files"}, "C:\\");
            worker.set_duplicate_selection(selection);
            WorkerRecorder rec;
            run_to_end(worker, rec);
            QVERIFY(rec.events.contains(QStringLiteral("log [回收站] 已移入回收站: C:\\Users\\me\\c\\x.bin")));
            // 3000 bytes are about 0.003 MB, which two decimals show as 0.00.
            QVERIFY(rec.events.contains(QStringLiteral("log [完成] \U0001F4C4 重复文件查找: 移入回收站 1 个副本，释放 0.00 MB，跳过 0 个")));
            QVERIFY(!tree->exists("C/Users/me/c/x.bin"));
            QCOMPARE(int(platform->recycle_bin_items->size()), 1);
            QCOMPARE(QString::fromStdString(platform->recycle_bin_items->front().path),
                     QStringLiteral("C:\\Users\\me\\c\\x.bin"));
            QVERIFY(tree->exists("C/Users/me/a/x.bin"));
            QVERIFY(tree->exists("C/Users/me/b/x.bin"));
        }
    }

    // A chosen copy that changed since the scan stays, and the journal says
    // so with the reason, beside the copy that did go.
    void duplicate_clean_journals_each_copy_it_left()
    {
        DuplicateSelection selection = three_copies_scanned();
        QCOMPARE(int(selection.groups().size()), 1);
        QVERIFY(selection.set_chosen(0, 1, true));
        QVERIFY(selection.set_chosen(0, 2, true));
        // One byte less than the 3000 the scan saw, so the copy no longer matches its record and
        // must be kept.
        tree->write_file("C/Users/me/c/x.bin", 2999);
        CleanThread worker({"duplicate_files"}, "C:\\");
        worker.set_duplicate_selection(selection);
        WorkerRecorder rec;
        run_to_end(worker, rec);
        QVERIFY(!tree->exists("C/Users/me/b/x.bin"));
        QVERIFY(tree->exists("C/Users/me/c/x.bin"));
        const QStringList lines = journal_lines();
        QVERIFY2(lines.contains(QStringLiteral("[移至回收站] 文件 3000 字节 | C:\\Users\\me\\b\\x.bin")),
                 qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains(QStringLiteral("[跳过] C:\\Users\\me\\c\\x.bin | 文件已不存在或已改变")),
                 qPrintable(lines.join('\n')));
        // The changed copy counts as skipped, not as failed: of two chosen, one is removed and one
        // skipped.
        QVERIFY(lines.contains(QStringLiteral("[小计] \U0001F4C4 重复文件查找: 删除 1 个文件，0.00 MB (3000 字节)，失败 0 个，跳过 1 个")));
    }

    // Pins the whole list of signals, in order. Progress is the share of categories already done:
    // 0 of 2 gives 0, 1 of 2 gives 50, and the end is told by clean_finished, not by a progress of
    // 100.
    void full_sequence_and_files_gone()
    {
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        tree->write_file("C/Windows/Prefetch/B.pf", MiB);
        tree->write_file("C/Windows/Prefetch/keep.txt", MiB);
        CleanThread worker({"prefetch", "empty_folders"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList expected = {
            QStringLiteral("log [系统] 开始清理任务，目标磁盘: C:\\"),
            QStringLiteral("log [系统] 共 2 个清理项目"),
            // Each start says how much of the clean is done before it.
            QStringLiteral("progress 0 正在清理: ") + kPrefetch,
            QStringLiteral("log [清理] [1/2] 正在清理 ") + kPrefetch + "...",
            QStringLiteral("log [完成] ") + kPrefetch + QStringLiteral(": 清理 2 个文件，释放 2.00 MB (耗时 Ts)"),
            QStringLiteral("progress 50 正在清理: ") + kEmptyFolders,
            QStringLiteral("log [清理] [2/2] 正在清理 ") + kEmptyFolders + "...",
            QStringLiteral("log [完成] ") + kEmptyFolders + QStringLiteral(": 清理 0 个文件夹，释放 0.00 MB，失败 0 个 (耗时 Ts)"),
            QStringLiteral("log [系统] 清理完成! 总计清理 2 个文件，释放 2.00 MB"),
            QStringLiteral("clean_finished 1"),
        };
        // The normalized list has "T" in place of the measured seconds, which differ from run to
        // run.
        QCOMPARE(rec.normalized(), expected);
        QVERIFY(!tree->exists("C/Windows/Prefetch/A.pf"));
        QVERIFY(!tree->exists("C/Windows/Prefetch/B.pf"));
        QVERIFY(tree->exists("C/Windows/Prefetch/keep.txt"));
    }

    // With two categories the lines fall at fixed places: 0 and 1 open the task, 2 and 3 start
    // prefetch, 4 and 5 tell its failure, 6 and 7 start the bin, 8 closes it and 9 gives the
    // total. Reading them with value() makes a list that is too short fail a comparison instead of
    // ending the program.
    void failing_measurement_leaves_the_category_uncleaned()
    {
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        platform->unlistable.insert("C:\\Windows\\Prefetch");
        platform->recycle_bin_items = std::vector<RecycleBinItem>{{"x", 3 * MiB}};
        CleanThread worker({"prefetch", "recycle_bin"}, "");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList ev = rec.normalized();
        const QString failure_prefix = QStringLiteral("清理 ") + kPrefetch + QStringLiteral(" 失败: ");
        QCOMPARE(ev.value(0), QStringLiteral("log [系统] 开始清理任务，目标磁盘: C:\\"));  // the engine's drive
        QVERIFY2(ev.value(4).startsWith("log [错误] " + failure_prefix), qPrintable(ev.value(4)));
        QVERIFY(ev.value(4).contains("C:\\Windows\\Prefetch"));
        // The progress text repeats the error without its log prefix, and the figure stays at 0
        // because no category before this one was done.
        QCOMPARE(ev.value(5), "progress 0 " + ev.value(4).mid(QStringLiteral("log [错误] ").size()));
        QCOMPARE(ev.value(6), QStringLiteral("progress 50 正在清理: ") + kRecycleBin);
        QCOMPARE(ev.value(8), QStringLiteral("log [完成] ") + kRecycleBin + QStringLiteral(": 清理 1 个文件，释放 3.00 MB (耗时 Ts)"));
        QCOMPARE(ev.value(9), QStringLiteral("log [系统] 清理完成! 总计清理 1 个文件，释放 3.00 MB"));
        QCOMPARE(ev.last(), QStringLiteral("clean_finished 1"));
        QVERIFY(tree->exists("C/Windows/Prefetch/A.pf"));
    }

    void any_exception_fails_only_its_category()
    {
        // Replacing the platform follows the order of cleanup: the old override goes first, and a
        // new one is set once the new platform is ready. Only the drive and the bin are set up
        // again.
        guard.reset();
        platform = std::make_unique<ThrowingBinPlatform>();
        platform->map_drive('C', tree->windows_path("C"));
        platform->recycle_bin_items = std::vector<RecycleBinItem>{{"x", MiB}};
        guard = std::make_unique<ScopedPlatformOverride>(*platform);
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        CleanThread worker({"recycle_bin", "prefetch"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList ev = rec.normalized();
        const QString failure = QStringLiteral("清理 ") + kRecycleBin + QStringLiteral(" 失败: unknown error");
        QCOMPARE(ev.value(4), QStringLiteral("log [错误] ") + failure);
        QCOMPARE(ev.value(5), QStringLiteral("progress 0 ") + failure);
        QVERIFY2(ev.value(8).startsWith(QStringLiteral("log [完成] ") + kPrefetch), qPrintable(ev.value(8)));
        QCOMPARE(ev.last(), QStringLiteral("clean_finished 1"));
        QVERIFY(!tree->exists("C/Windows/Prefetch/A.pf"));  // the next category was still cleaned
    }

    void journal_names_what_the_clean_removed()
    {
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        // The last argument is the file's age in seconds: 90 days, well past the 30 named in the
        // category's label, so the file is not left out for being too new.
        tree->write_file("C/Users/me/Downloads/old.zip", MiB, 90LL * 86400);
        platform->unlistable.insert("C:\\Users\\me\\Downloads");
        CleanThread worker({"prefetch", "downloads"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        QVERIFY(rec.matching("log [系统] 无法写入清理日志").isEmpty());
        const QStringList lines = journal_lines();
        // Header, one deletion, its subtotal, one error and the closing line. The count is checked
        // first because lines[4] would be out of range in a shorter journal.
        QCOMPARE(lines.size(), 5);
        QVERIFY2(lines[0].startsWith("==== ") && lines[0].endsWith(QStringLiteral("开始清理 C:\\  项目: ") + kPrefetch +
                                                                  QStringLiteral(", 📥 下载文件夹(30天前)")),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1], QStringLiteral("[删除] 文件 1048576 字节 | C:\\Windows\\Prefetch\\A.pf"));
        QCOMPARE(lines[2], QStringLiteral("[小计] ") + kPrefetch +
                               QStringLiteral(": 删除 1 个文件，1.00 MB (1048576 字节)，失败 0 个"));
        QVERIFY2(lines[3].startsWith(QStringLiteral("[错误] 📥 下载文件夹(30天前): 未清理 | ")), qPrintable(lines[3]));
        QVERIFY2(lines[4].endsWith(QStringLiteral("清理结束  共删除 1 个文件，1.00 MB (1048576 字节)，失败 0 个")),
                 qPrintable(lines[4]));
    }

    void unwritable_journal_is_said_once_and_the_clean_goes_on()
    {
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        tree->write_file("C/Windows/Prefetch/B.pf", MiB);
        // The folder does not exist, so the journal cannot be created in it.
        platform->program_folder = tree->native("no such folder").u8string();
        CleanThread worker({"prefetch"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList said = rec.matching("log [系统] 无法写入清理日志: ");
        // Two files are deleted, yet the notice comes once, not once for each entry that could not
        // be written.
        QCOMPARE(said.size(), 1);
        QVERIFY(said[0].contains("cleaner.log"));
        QCOMPARE(rec.events.indexOf(said[0]), 2);  // right after the task's first two lines
        QVERIFY(rec.normalized().contains(QStringLiteral("log [完成] ") + kPrefetch +
                                          QStringLiteral(": 清理 2 个文件，释放 2.00 MB (耗时 Ts)")));
        QVERIFY(!tree->exists("C/Windows/Prefetch/A.pf"));
        QCOMPARE(rec.events.last(), QStringLiteral("clean_finished 1"));
    }

    void the_later_cleans_report_what_they_removed_and_what_failed()
    {
        tree->write_file("C/Users/me/AppData/Local/CrashDumps/a.dmp", MiB);
        tree->write_file("C/Users/me/AppData/Local/CrashDumps/held.dmp", MiB);
        tree->write_file("C/Windows/MEMORY.DMP", 2 * MiB);
        tree->make_dir("C/Users/me/Projects/old/older");
        tree->make_dir("C/Users/me/Projects/refused");
        // Both paths exist and can be listed; only their removal fails, which must be counted
        // without stopping the category.
        platform->removal_refused.insert("C:\\Users\\me\\AppData\\Local\\CrashDumps\\held.dmp");
        platform->removal_refused.insert("C:\\Users\\me\\Projects\\refused");
        CleanThread worker({"empty_folders", "software_cache", "memory_dumps"}, "C:\\");
        // The scan runs here, after the folders are made and before the worker starts. The two
        // folders removed are old and the older inside it.
        worker.set_empty_folders_found(empty_folders_scanned());
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList done = rec.matching("log [完成]");
        QCOMPARE(done.size(), 3);
        // software_cache takes a.dmp first; memory_dumps then finds the dump and held.dmp.
        const QStringList expected = {
            QStringLiteral("log [完成] 📂 空文件夹清理: 清理 2 个文件夹，释放 0.00 MB，失败 1 个 (耗时 Ts)"),
            QStringLiteral("log [完成] 💻 软件缓存清理: 清理 1 个文件，释放 1.00 MB，失败 1 个 (耗时 Ts)"),
            QStringLiteral("log [完成] \U0001F4BE 内存转储文件: 清理 1 个文件，释放 2.00 MB，失败 1 个 (耗时 Ts)"),
        };
        QStringList normalized;
        for (const QString& line : rec.normalized()) {
            if (line.startsWith("log [完成]"))
                normalized << line;
        }
        // held.dmp is refused in both file categories and so counts as a failure in each, while
        // the total adds up removals only: 1 MB and 2 MB make 3.00 MB in 2 files.
        QCOMPARE(normalized, expected);
        // The total is what really went: files, and the folders on their own.
        QCOMPARE(rec.matching("log [系统] 清理完成!"),
                 QStringList{QStringLiteral("log [系统] 清理完成! 总计清理 2 个文件，释放 3.00 MB，删除 2 个空文件夹")});
        QVERIFY(!tree->exists("C/Users/me/Projects/old"));
        QVERIFY(tree->exists("C/Users/me/Projects/refused"));
    }

    void empty_folders_go_as_the_scan_found_them()
    {
        // The same clean moves the trip's copy to the bin, emptying its
        // folder: the user was never shown that folder as empty.
        tree->write_file("C/Users/me/Pictures/Trip/photo.jpg", 3000);
        tree->write_file("C/Users/me/Backup/photo.jpg", 3000);
        tree->make_dir("C/Users/me/Projects/old");
        DiskCleaner scanner(*platform);
        const ScanResult scanned = scanner.scan_duplicate_files("C:\\");
        QVERIFY(scanned.ok());
        QCOMPARE(int(scanned->duplicate_groups.size()), 1);
        DuplicateSelection selection(scanned->duplicate_groups);
        const auto& copies = scanned->duplicate_groups.front().files;
        // The copy is found by its path, so the test does not depend on the order of files within
        // the group.
        for (std::size_t i = 0; i < copies.size(); ++i) {
            if (copies[i].path == "C:\\Users\\me\\Pictures\\Trip\\photo.jpg")
                QVERIFY(selection.set_chosen(0, i, true));
        }
        // Makes sure the loop did find the path; with nothing chosen, Trip would stay for the
        // wrong reason.
        QCOMPARE(int(selection.chosen_count()), 1);
        CleanThread worker({"duplicate_files", "empty_folders"}, "C:\\");
        worker.set_duplicate_selection(selection);
        // At this moment Trip still holds its photo, so it is not on the list. Duplicates are
        // cleaned first, which leaves Trip empty by the time the folders are removed.
        worker.set_empty_folders_found(empty_folders_scanned());
        WorkerRecorder rec;
        run_to_end(worker, rec);
        QVERIFY(!tree->exists("C/Users/me/Pictures/Trip/photo.jpg"));
        QVERIFY(tree->exists("C/Users/me/Pictures/Trip"));
        QVERIFY(!tree->exists("C/Users/me/Projects/old"));
        // Projects held nothing but old, so it goes as well, which makes the 2 folders in the line
        // below.
        QVERIFY(!tree->exists("C/Users/me/Projects"));
        const QString done = QStringLiteral("log [完成] ") + kEmptyFolders +
                             QStringLiteral(": 清理 2 个文件夹，释放 0.00 MB，失败 0 个 (耗时 Ts)");
        QVERIFY2(rec.normalized().contains(done),
                 qPrintable(rec.normalized().join('\n')));
    }

    void a_running_browser_is_skipped_logged_and_signalled()
    {
        tree->write_file("C/Users/me/AppData/Local/Google/Chrome/User Data/Default/Cache/data_0", MiB);
        tree->write_file("C/Users/me/AppData/Local/Microsoft/Edge/User Data/Default/Cache/data_1", 2 * MiB);
        // Only Chrome counts as running, so the same category must skip one browser and still
        // clean the other.
        platform->running = {"chrome.exe"};
        CleanThread worker({"browser_cache"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList ev = rec.normalized();
        const int skip = ev.indexOf(QStringLiteral("log [跳过] Chrome 正在运行，请关闭后再清理其缓存"));
        // indexOf gives -1 when the line is absent, so this also guards the positions worked out
        // from it below.
        QVERIFY2(skip > 0, qPrintable(ev.join('\n')));
        QCOMPARE(ev.value(skip + 1), QStringLiteral("skipped Chrome"));
        QCOMPARE(ev.value(skip + 2), QStringLiteral("log [完成] 🌐 浏览器缓存: 清理 1 个文件，释放 2.00 MB (耗时 Ts)"));
        QCOMPARE(rec.matching("skipped ").size(), 1);
        QVERIFY(tree->exists("C/Users/me/AppData/Local/Google/Chrome/User Data/Default/Cache/data_0"));
        QVERIFY(!tree->exists("C/Users/me/AppData/Local/Microsoft/Edge/User Data/Default/Cache"));
    }

    void single_item_reports_0_at_its_start()
    {
        // The bar shows what is done; a category that removes nothing says nothing more.
        CleanThread worker({"large_files"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        // Index 2 follows the two opening lines directly because the journal can be written; a
        // notice about it would take this place.
        QCOMPARE(rec.events.value(2), QStringLiteral("progress 0 正在清理: 📊 大型文件扫描"));
        QCOMPARE(rec.events.last(), QStringLiteral("clean_finished 1"));
        QCOMPARE(rec.matching("progress ").size(), 1);
    }
};

// Needs no display, but still creates the application object on which the delivery of queued
// signals depends.
QTEST_GUILESS_MAIN(CleanThreadTest)
#include "CleanThreadTest.moc"
