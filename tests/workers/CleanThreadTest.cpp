#include "FixtureTree.h"
#include "WorkerRecorder.h"

#include <QtTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr std::uint64_t MiB = 1048576;

const QString kPrefetch = QStringLiteral("⚡ 预读取文件");
const QString kEmptyFolders = QStringLiteral("📂 空文件夹清理");
const QString kRecycleBin = QStringLiteral("\U0001F5D1\uFE0F 回收站");

}  // namespace

class CleanThreadTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FixtureTree> tree;
    std::unique_ptr<ObservedPlatform> platform;
    std::unique_ptr<ScopedPlatformOverride> guard;

    void run_to_end(CleanThread& worker, WorkerRecorder& rec)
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
        platform->recycle_bin_items = std::vector<RecycleBinItem>{};
        guard = std::make_unique<ScopedPlatformOverride>(*platform);
    }

    void cleanup()
    {
        guard.reset();
        platform.reset();
        tree.reset();
    }

    void duplicate_clean_moves_exactly_the_chosen_copies()
    {
        for (const char* dir : {"a", "b", "c"})
            tree->write_file(std::string("C/Users/me/") + dir + "/x.bin", 3000);
        DiskCleaner scanner(*platform);
        const ScanResult scanned = scanner.scan_duplicate_files("C:\\");
        QVERIFY(scanned.ok());
        QCOMPARE(int(scanned->duplicate_groups.size()), 1);
        DuplicateSelection selection(scanned->duplicate_groups);
        {
            CleanThread worker({"duplicate_files"}, "C:\\");
            worker.set_duplicate_selection(selection);
            WorkerRecorder rec;
            run_to_end(worker, rec);
            QVERIFY(rec.events.contains(QStringLiteral("log [完成] \U0001F4C4 重复文件查找: 未选择要删除的副本，没有移除任何文件")));
            for (const char* dir : {"a", "b", "c"})
                QVERIFY(tree->exists(std::string("C/Users/me/") + dir + "/x.bin"));
        }
        QVERIFY(selection.set_chosen(0, 2, true));
        {
            CleanThread worker({"duplicate_files"}, "C:\\");
            worker.set_duplicate_selection(selection);
            WorkerRecorder rec;
            run_to_end(worker, rec);
            QVERIFY(rec.events.contains(QStringLiteral("log [回收站] 已移入回收站: C:\\Users\\me\\c\\x.bin")));
            QVERIFY(rec.events.contains(QStringLiteral("log [完成] \U0001F4C4 重复文件查找: 移入回收站 1 个副本，释放 0.00 MB，跳过 0 个")));
            QVERIFY(!tree->exists("C/Users/me/c/x.bin"));
            QCOMPARE(int(platform->recycle_bin_items->size()), 1);
            QCOMPARE(QString::fromStdString(platform->recycle_bin_items->front().path),
                     QStringLiteral("C:\\Users\\me\\c\\x.bin"));
            QVERIFY(tree->exists("C/Users/me/a/x.bin"));
            QVERIFY(tree->exists("C/Users/me/b/x.bin"));
        }
    }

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
            QStringLiteral("progress 50 正在清理: ") + kPrefetch,
            QStringLiteral("log [清理] [1/2] 正在清理 ") + kPrefetch + "...",
            QStringLiteral("log [完成] ") + kPrefetch + QStringLiteral(": 清理 2 个文件，释放 2.00 MB (耗时 Ts)"),
            QStringLiteral("progress 100 正在清理: ") + kEmptyFolders,
            QStringLiteral("log [清理] [2/2] 正在清理 ") + kEmptyFolders + "...",
            QStringLiteral("log [完成] ") + kEmptyFolders + QStringLiteral(": 清理 0 个文件，释放 0.00 MB (耗时 Ts)"),
            QStringLiteral("log [系统] 清理完成! 总计清理 2 个文件，释放 2.00 MB"),
            QStringLiteral("clean_finished 1"),
        };
        QCOMPARE(rec.normalized(), expected);
        QVERIFY(!tree->exists("C/Windows/Prefetch/A.pf"));
        QVERIFY(!tree->exists("C/Windows/Prefetch/B.pf"));
        QVERIFY(tree->exists("C/Windows/Prefetch/keep.txt"));
    }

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
        QCOMPARE(ev.value(5), "progress 50 " + ev.value(4).mid(QStringLiteral("log [错误] ").size()));
        QCOMPARE(ev.value(6), QStringLiteral("progress 100 正在清理: ") + kRecycleBin);
        QCOMPARE(ev.value(8), QStringLiteral("log [完成] ") + kRecycleBin + QStringLiteral(": 清理 1 个文件，释放 3.00 MB (耗时 Ts)"));
        QCOMPARE(ev.value(9), QStringLiteral("log [系统] 清理完成! 总计清理 1 个文件，释放 3.00 MB"));
        QCOMPARE(ev.last(), QStringLiteral("clean_finished 1"));
        QVERIFY(tree->exists("C/Windows/Prefetch/A.pf"));
    }

    void single_item_reports_100_at_its_start()
    {
        CleanThread worker({"large_files"}, "C:\\");
        WorkerRecorder rec;
        run_to_end(worker, rec);
        QCOMPARE(rec.events.value(2), QStringLiteral("progress 100 正在清理: 📊 大型文件扫描"));
        QCOMPARE(rec.events.last(), QStringLiteral("clean_finished 1"));
        QCOMPARE(rec.matching("progress ").size(), 1);
    }
};

QTEST_GUILESS_MAIN(CleanThreadTest)
#include "CleanThreadTest.moc"
