/*
 * Runs a ScanThread over a throwaway folder tree that a test platform presents as Windows drives,
 * and checks the signals it sends and the results it leaves. Each test prepares files and platform
 * settings first, then builds the worker, then runs it to its end with a WorkerRecorder attached,
 * which turns signals into text events such as "progress 100 ..." or "result 1". The checks
 * compare those events and the last result. Cancellation and errors are injected through platform
 * hooks or direct signal connections, so that they strike at a fixed point of the scan and not
 * after a delay.
 */
#include "FixtureTree.h"
#include "WorkerRecorder.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include <memory>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr std::uint64_t MiB = 1048576;

const QString kPrefetch = QStringLiteral("⚡ 预读取文件");

}  // namespace

// QtTest calls init() before and cleanup() after each test function, and each data row, so no
// files, hooks or platform settings pass from one test to the next.
class ScanThreadTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureTree> tree;
    std::unique_ptr<ObservedPlatform> platform;
    // Built from *platform, so it is declared last: members are destroyed in reverse order, which
    // lets go of the override before the platform and the tree under it.
    std::unique_ptr<ScopedPlatformOverride> guard;

    // The recorder is attached before start(), or the opening log lines could be missed.
    // QTRY_VERIFY_WITH_TIMEOUT keeps this thread's event loop turning while it waits, which
    // signals queued from the worker need in order to arrive; wait() then makes sure the thread
    // itself has ended before the test's locals go. A failed check returns from this helper only,
    // not from the test that called it.
    void run_to_end(ScanThread& worker, WorkerRecorder& rec)
    {
        rec.watch(&worker);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(rec.finished, 60000);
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
        // An empty list, so that the recycle bin adds nothing to a total unless a test fills it.
        platform->recycle_bin_items = std::vector<RecycleBinItem>{};
        // Tests go on changing *platform after this point, for example its hooks and its recycle
        // bin; the worker sees those changes because they are made before it starts.
        guard = std::make_unique<ScopedPlatformOverride>(*platform);
    }

    void cleanup()
    {
        guard.reset();
        platform.reset();
        tree.reset();
    }

    void single_category_sequence()
    {
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        tree->write_file("C/Windows/Prefetch/B.pf", MiB);
        // Must not be counted: only the two .pf files make up the expected 2 files and 2.00 MB.
        tree->write_file("C/Windows/Prefetch/notes.txt", MiB);
        ScanThread worker({"prefetch"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        // The whole sequence, in order. Progress is sent when a category begins, not when it ends,
        // so a single category shows 100 before its scan. The elapsed time differs from run to
        // run; normalized() has a T in its place.
        const QStringList expected = {
            QStringLiteral("log [系统] 开始扫描任务，目标磁盘: C:\\"),
            QStringLiteral("log [系统] 共 1 个扫描项目"),
            QStringLiteral("progress 100 正在扫描: ") + kPrefetch,
            QStringLiteral("log [扫描] [1/1] 正在扫描 ") + kPrefetch + "...",
            QStringLiteral("log [完成] ") + kPrefetch + QStringLiteral(": 找到 2 个文件，共 2.00 MB (耗时 Ts)"),
            QStringLiteral("log [系统] 扫描完成! 总计: 2 个文件，2.00 MB"),
            QStringLiteral("result 1"),
        };
        QCOMPARE(rec.normalized(), expected);
        const CategoryResult* r = rec.last_result.find("prefetch");
        QVERIFY(r);
        QCOMPARE(r->name, kPrefetch);
        QCOMPARE(r->count, qint64(2));
        QCOMPARE(r->size_mb, 2.0);
    }

    void all_fourteen_categories_in_order_off_the_gui_thread()
    {
        tree->write_file("C/Windows/Temp/t.tmp", 3 * MiB);
        // 40 * 86400 is 40 days in seconds; the downloads category is expected to count this file.
        tree->write_file("C/Users/me/Downloads/old.zip", MiB, 40 * 86400);
        std::vector<std::string> keys;
        for (const Category& c : category_table())
            keys.push_back(c.key);
        ScanThread worker(keys, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);

        QStringList percents;
        for (const QString& e : rec.matching("progress "))
            percents << e.section(' ', 1, 1);
        // The percentage is i * 100 / 14 cut to a whole number: the 4th category gives 28.57 and
        // shows 28, the 13th gives 92.86 and shows 92. Rounding to the nearest would break this
        // list.
        QCOMPARE(percents.join(','), QStringLiteral("7,14,21,28,35,42,50,57,64,71,78,85,92,100"));
        QCOMPARE(rec.matching("log [完成]").size(), 14);
        QCOMPARE(rec.matching("log [错误]").size(), 0);
        // Categories that found nothing keep their entry too, in the order the keys were given.
        QCOMPARE(rec.last_result.keys(), keys);
        QCOMPARE(rec.last_result.find("temp")->size_mb, 3.0);
        QCOMPARE(rec.last_result.find("downloads")->count, qint64(1));
        QCOMPARE(rec.events.last(), QStringLiteral("result 14"));

        // Every walk ran on the worker's thread, none on this (the GUI) thread.
        const auto threads = platform->threads();
        // Without this, a platform that had recorded no thread at all would pass the next check.
        QVERIFY(!threads.empty());
        QVERIFY(threads.count(std::this_thread::get_id()) == 0);
    }

    void failing_category_is_stored_as_zero()
    {
        // The folder has to exist for its listing to be refused. A missing one is no error: the
        // fourteen-category test creates no Prefetch folder and expects no error line.
        tree->make_dir("C/Windows/Prefetch");
        platform->unlistable.insert("C:\\Windows\\Prefetch");
        // A second category after the failing one shows that the scan goes on; its single 5 MiB
        // item is then the whole total.
        platform->recycle_bin_items = std::vector<RecycleBinItem>{{"x", 5 * MiB}};
        ScanThread worker({"prefetch", "recycle_bin"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList errors = rec.matching("log [错误]");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("log [错误] 扫描 ") + kPrefetch + QStringLiteral(" 失败: ")),
                 qPrintable(errors[0]));
        QVERIFY(errors[0].contains("C:\\Windows\\Prefetch"));
        // A failed category is still present in the result, with zeros, so a look-up by key finds
        // it.
        const CategoryResult* r = rec.last_result.find("prefetch");
        QVERIFY(r);
        QCOMPARE(r->count, qint64(0));
        QCOMPARE(r->size_mb, 0.0);
        QCOMPARE(rec.last_result.find("recycle_bin")->size_mb, 5.0);
        QCOMPARE(rec.matching("log [系统] 扫描完成!").value(0),
                 QStringLiteral("log [系统] 扫描完成! 总计: 1 个文件，5.00 MB"));
    }

    void sizes_in_the_log_use_format_size()
    {
        // 2 * 1024 MiB is 2048 MiB, which the log must show as 2.00 GB and not as 2048.00 MB.
        platform->recycle_bin_items = std::vector<RecycleBinItem>{{"a", 1024 * MiB}, {"b", 1024 * MiB}};
        ScanThread worker({"recycle_bin"}, "");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        // Event 4 is the completion line: two system lines, the progress and the start of the
        // category come before it, as in single_category_sequence.
        QCOMPARE(rec.normalized().value(4),
                 QStringLiteral("log [完成] \U0001F5D1\uFE0F 回收站: 找到 2 个文件，共 2.00 GB (耗时 Ts)"));
        QCOMPARE(rec.events.value(0), QStringLiteral("log [系统] 开始扫描任务，目标磁盘: "));  // the drive as given
    }

    void cancel_while_a_category_runs_drops_it()
    {
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        tree->write_file("C/Windows/Logs/x.log", MiB);
        ScanThread worker({"prefetch", "windows_logs", "browser_cache"}, "C:\\");
        // Cancels during the second of three categories, while its folder is being listed. The
        // hook holds a reference to the local worker, which is sound because run_to_end waits for
        // the thread before the test returns.
        platform->on_list = [&worker](const std::string& path) {
            if (path == "C:\\Windows\\Logs")
                worker.cancel();
        };
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList ev = rec.normalized();
        QCOMPARE(ev.last(), QStringLiteral("message 扫描已取消"));
        QVERIFY(rec.matching("result").isEmpty());
        // The running category finished and logged its line; nothing after it started.
        QVERIFY(ev.contains(QStringLiteral("log [完成] 📋 Windows日志: 找到 1 个文件，共 1.00 MB (耗时 Ts)")));
        // One for prefetch and one for windows_logs; browser_cache would have been the third.
        QCOMPARE(rec.matching("progress ").size(), 2);
        // That log line belongs to a cancel noticed before a category starts, as in
        // cancel_before_the_loop_is_logged. A cancel during a category ends with the message
        // alone.
        QVERIFY(rec.matching("log [系统] 扫描已取消").isEmpty());
    }

    void cancel_inside_the_empty_folder_scan_stops_it_and_drops_it()
    {
        for (int i = 0; i < 30; ++i)
            tree->make_dir("C/Users/me/f" + std::to_string(i) + "/empty");
        ScanThread worker({"empty_folders", "prefetch"}, "C:\\");
        // Listings come from the walk's reading threads: one at a time here.
        std::mutex counting;
        // -1 means not cancelled yet. The first listing of one of the f folders cancels and sets
        // 0; each later listing adds one.
        int listed_after_cancel = -1;
        platform->on_list = [&worker, &listed_after_cancel, &counting](const std::string& path) {
            // Held over both the test and the change, so that two reading threads cannot both take
            // themselves for the first.
            std::lock_guard<std::mutex> lock(counting);
            if (listed_after_cancel >= 0)
                ++listed_after_cancel;
            else if (path.rfind("C:\\Users\\me\\f", 0) == 0) {
                worker.cancel();
                listed_after_cancel = 0;
            }
        };
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList ev = rec.normalized();
        QCOMPARE(ev.last(), QStringLiteral("message 扫描已取消"));
        QVERIFY(rec.matching("result").isEmpty());
        QCOMPARE(rec.matching("progress ").size(), 1);  // prefetch never started
        // The interrupted category still logs its completion line, although its result is dropped.
        QCOMPARE(rec.matching("log [完成] 📂 空文件夹清理: ").size(), 1);
        // The walk stopped: the rest of the home was never read.
        QVERIFY2(listed_after_cancel < 10, qPrintable(QString::number(listed_after_cancel)));
    }

    void cancel_before_the_loop_is_logged()
    {
        ScanThread worker({"prefetch", "downloads"}, "C:\\");
        // Cancelled before start(): the request has to survive the start of the thread. The two
        // opening lines still appear, but no progress, since no category begins.
        worker.cancel();
        WorkerRecorder rec;
        run_to_end(worker, rec);
        const QStringList expected = {
            QStringLiteral("log [系统] 开始扫描任务，目标磁盘: C:\\"),
            QStringLiteral("log [系统] 共 2 个扫描项目"),
            QStringLiteral("log [系统] 扫描已取消"),
            QStringLiteral("message 扫描已取消"),
        };
        QCOMPARE(rec.events, expected);
    }

    void large_file_progress_every_tenth_file()
    {
        for (int i = 0; i < 25; ++i)
            tree->write_file("C/Users/me/big/f" + std::to_string(i) + ".bin", 101 * MiB);
        ScanThread worker({"large_files"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        // A report comes at every tenth file with the running total: 10 * 101 = 1010.0 and 20 *
        // 101 = 2020.0. The last five files bring no report and show only in the final count of
        // 25. The parentheses around the list keep the macro from splitting it at its comma.
        QCOMPARE(rec.matching("found "), (QStringList{"found 10 1010.0", "found 20 2020.0"}));
        QCOMPARE(rec.matching("log [扫描] 已发现"),
                 (QStringList{QStringLiteral("log [扫描] 已发现 10 个大型文件，共 1010.0 MB"),
                              QStringLiteral("log [扫描] 已发现 20 个大型文件，共 2020.0 MB")}));
        const CategoryResult* r = rec.last_result.find("large_files");
        QVERIFY(r);
        QCOMPARE(r->count, qint64(25));
        QCOMPARE(int(r->files.size()), 25);
        QCOMPARE(QString::fromStdString(r->files.front().drive), QStringLiteral("C:\\"));
        // Said once, before the finds: how the drive was read.
        QCOMPARE(rec.matching("log [扫描] 大型文件"),
                 QStringList{QStringLiteral("log [扫描] 大型文件: C:\\ 逐个文件夹读取（未用主文件表: the drive is a "
                                            "folder of another drive）")});
        QVERIFY(rec.events.indexOf(rec.matching("log [扫描] 大型文件").first()) <
                rec.events.indexOf(rec.matching("log [扫描] 已发现").first()));
    }

    void large_files_from_the_drives_table()
    {
        for (int i = 0; i < 12; ++i)
            tree->write_file("C/Users/me/big/f" + std::to_string(i) + ".bin", 101 * MiB);
        // The platform now supplies the drive from its table, so the log line names the table and
        // gives no reason. The reports and counts must come out as they do for a folder walk: 12
        // files, one report at the tenth.
        platform->whole_drive_from_disk = true;
        ScanThread worker({"large_files"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        QCOMPARE(rec.matching("log [扫描] 大型文件"),
                 QStringList{QStringLiteral("log [扫描] 大型文件: C:\\ 由主文件表读取")});
        QCOMPARE(rec.matching("found "), QStringList{"found 10 1010.0"});
        const CategoryResult* r = rec.last_result.find("large_files");
        QVERIFY(r);
        QCOMPARE(r->count, qint64(12));
    }

    void duplicate_groups_reach_the_window()
    {
        tree->write_file("C/Users/me/Pictures/a.jpg", 3000);
        tree->write_file("C/Users/me/Documents/a.jpg", 3000);
        tree->write_file("C/Users/me/Videos/b.mp4", 100000);  // too large to compare by head and tail alone
        tree->write_file("C/Users/me/Documents/b.mp4", 100000);
        // The only file of its size, so it drops out at the first stage: 5 files listed, 4 sharing
        // a size. The two 3000-byte files are settled by head and tail, which leaves the 2 larger
        // ones for the full comparison.
        tree->write_file("C/Users/me/Documents/single.txt", 10);
        ScanThread worker({"duplicate_files"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        // Where the search stands, between its stages.
        QCOMPARE(rec.matching("log [扫描] 重复文件"),
                 (QStringList{QStringLiteral("log [扫描] 重复文件: 已列出 5 个文件，其中 4 个大小相同"),
                              QStringLiteral("log [扫描] 重复文件: 2 个文件首尾内容相同，正在比对全部内容")}));
        const CategoryResult* r = rec.last_result.find("duplicate_files");
        QVERIFY(r);
        QCOMPARE(r->count, qint64(2));
        QCOMPARE(int(r->duplicate_groups.size()), 2);
        // The extra copy wastes 100000 bytes here against 3000 in the other group. Within the
        // group the Documents path comes first, although the one in Videos was written earlier.
        QCOMPARE(QString::fromStdString(r->duplicate_groups[0].files[0].path),
                 QStringLiteral("C:\\Users\\me\\Documents\\b.mp4"));  // the larger waste first
    }

    // A whole drive is listed from its table where the system allows it:
    // the log says once how it was listed, and why not from the table.
    void the_log_says_once_how_a_whole_drive_was_listed()
    {
        tree->make_dir("D");
        platform->map_drive('D', tree->windows_path("D"));
        tree->write_file("D/a/x.bin", 3000);
        tree->write_file("D/b/x.bin", 3000);
        // The reason given here has to reach the log line word for word.
        platform->whole_drive_refused = "the process is not elevated";
        ScanThread worker({"duplicate_files"}, "D:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        // The "D:" in the prefix leaves out the stage lines of the same search, which begin alike.
        QCOMPARE(rec.matching("log [扫描] 重复文件: D:"),
                 QStringList{QStringLiteral("log [扫描] 重复文件: D:\\ 逐个文件夹读取（未用主文件表: the process is not elevated）")});
        const CategoryResult* r = rec.last_result.find("duplicate_files");
        QVERIFY(r);
        QCOMPARE(r->count, qint64(1));
    }

    // The cancel lands after the worker's check before the category and
    // before the category's scan starts: the scan must not forget it and
    // read a whole drive while the window says it is stopping.
    void a_cancel_just_before_a_scan_starts_stops_it_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("large files") << QStringLiteral("large_files");
        QTest::newRow("duplicate files") << QStringLiteral("duplicate_files");
        QTest::newRow("empty folders") << QStringLiteral("empty_folders");
    }

    void a_cancel_just_before_a_scan_starts_stops_it()
    {
        QFETCH(QString, key);
        for (int i = 0; i < 30; ++i) {
            const std::string folder = "C/Users/me/f" + std::to_string(i);
            // Each folder holds something for all three keys: a large file, a copy of the same
            // small file and an empty folder. Whichever scan forgot the cancel would have plenty
            // to list or open.
            tree->write_file(folder + "/big.bin", 101 * MiB);
            tree->write_file(folder + "/same.txt", 100);
            tree->make_dir(folder + "/empty");
        }
        ScanThread worker({key.toStdString()}, "C:\\");
        // Atomic because the hooks may run on the scan's reading threads while the log slot runs
        // on the worker's.
        std::atomic<bool> canceled{false};
        std::atomic<int> listed_after{0};
        std::atomic<int> opened_after{0};
        // A direct connection runs the slot inside the worker's emit, so cancel() has returned
        // before the scan can begin. The worker object belongs to this thread, so an automatic
        // connection would queue the call here and it could come too late.
        connect(&worker, &ScanThread::scan_log, &worker,
                [&](const QString& line) {
                    if (line.startsWith(QStringLiteral("[扫描] [1/1]"))) {
                        worker.cancel();
                        // Set after cancel(), so the hooks count only what happens once the
                        // request is in place.
                        canceled = true;
                    }
                },
                Qt::DirectConnection);
        platform->on_list = [&](const std::string&) {
            if (canceled)
                ++listed_after;
        };
        platform->before_open = [&](const std::string&) {
            if (canceled)
                ++opened_after;
        };
        WorkerRecorder rec;
        run_to_end(worker, rec);
        QCOMPARE(rec.events.last(), QStringLiteral("message 扫描已取消"));
        QVERIFY(rec.matching("result").isEmpty());
        // One listing may still slip through before the scan looks at the request, but no file may
        // be opened.
        QVERIFY2(listed_after.load() <= 1, qPrintable(QString::number(listed_after.load())));
        QCOMPARE(opened_after.load(), 0);
    }

    // What a reading thread of the duplicate search throws fails that
    // category, as any other error of a scan does; the process lives on.
    void an_error_in_a_duplicate_reading_thread_fails_only_that_category()
    {
        // Twenty files of one size, so the search cannot rule them out by size and has to open
        // them.
        for (int i = 0; i < 20; ++i)
            tree->write_file("C/Users/me/d" + std::to_string(i) + "/same.txt", 100);
        tree->write_file("C/Windows/Prefetch/A.pf", MiB);
        // Throws for every file opened. Prefetch still counts its file, so that category does not
        // depend on opening it. An exception that left a std::thread would end the process, so the
        // search has to carry it back to the worker.
        platform->before_open = [](const std::string&) { throw std::runtime_error("no memory left"); };
        ScanThread worker({"prefetch", "duplicate_files"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        // The text of the exception becomes the reason in the error line.
        QCOMPARE(rec.matching("log [错误]"),
                 QStringList{QStringLiteral("log [错误] 扫描 📄 重复文件查找 失败: no memory left")});
        const CategoryResult* dups = rec.last_result.find("duplicate_files");
        QVERIFY(dups);
        QCOMPARE(dups->count, qint64(0));
        const CategoryResult* prefetch = rec.last_result.find("prefetch");
        QVERIFY(prefetch);
        QCOMPARE(prefetch->count, qint64(1));
    }

    void cancel_inside_the_large_file_scan_stops_between_files()
    {
        for (int i = 0; i < 25; ++i)
            tree->write_file("C/Users/me/big/f" + std::to_string(i) + ".bin", 101 * MiB);
        ScanThread worker({"large_files", "prefetch"}, "C:\\");
        // Cancel from the worker's own thread the moment the first progress
        // report leaves the engine.
        connect(&worker, &ScanThread::scan_file_found, &worker, [&worker] { worker.cancel(); },
                Qt::DirectConnection);
        WorkerRecorder rec;
        run_to_end(worker, rec);
        QCOMPARE(rec.matching("found "), QStringList{"found 10 1010.0"});
        QCOMPARE(rec.events.last(), QStringLiteral("message 扫描已取消"));
        QVERIFY(rec.matching("result").isEmpty());
        QCOMPARE(rec.matching("progress ").size(), 1);  // prefetch never started
    }
};

// Starts a QCoreApplication: the tests need an event loop for the recorder but no display. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(ScanThreadTest)
#include "ScanThreadTest.moc"
