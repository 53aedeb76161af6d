/*
 * Moves one entry to the recycle bin in a fixed order: refuse what may not go, list the items from
 * the tree, then hand the list to MapRemover behind a gate with exclusions and a journal. Results
 * leave as signals while it runs, and removal_finished closes the run on refusal, success and
 * exception alike. The list holds its own copies of paths, sizes and times, so the tree is not
 * read once moving starts.
 */
#include "SpaceRemovalThread.h"

#include "CleanJournal.h"
#include "DiskCleaner.h"
#include "RemovalGate.h"
#include "WindowsPath.h"

#include <exception>

namespace sorvane {

namespace {

using Kind = SpaceMapTree::Kind;

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

SpaceRemovalThread::SpaceRemovalThread(std::shared_ptr<const SpaceMapTree> tree, Entry entry, QObject* parent)
    : QThread(parent), tree_(std::move(tree)), entry_(entry)
{
}

SpaceRemovalThread::~SpaceRemovalThread()
{
    wait();
}

std::vector<MapRemover::Item> SpaceRemovalThread::plan(const SpaceMapTree& tree, Entry entry)
{
    std::vector<MapRemover::Item> files;
    std::vector<MapRemover::Item> folders;  // in the order met: parents first
    const auto item_of = [&tree](Entry e, bool folder) {
        MapRemover::Item item;
        item.path = tree.path(e);
        item.folder = folder;
        item.size = tree.logical_size(e);
        item.allocated = tree.size(e);
        item.mtime = tree.modified(e);
        item.entry = e;
        return item;
    };
    std::vector<Entry> stack{entry};
    while (!stack.empty()) {
        const Entry e = stack.back();
        stack.pop_back();
        // Skips a removed entry with everything below it, as its children are never pushed.
        if (tree.removed(e))
            continue;
        const Kind kind = tree.kind(e);
        if (kind == Kind::File) {
            files.push_back(item_of(e, false));
        } else if (kind == Kind::Folder) {
            folders.push_back(item_of(e, true));
            const std::uint32_t n = tree.child_count(e);
            for (std::uint32_t i = 0; i < n; ++i)
                stack.push_back(tree.child(e, i));
        }
        // A link, a mount point, a folder that could not be read: never
        // touched, and so never entered.
    }
    // A folder after everything below it.
    files.insert(files.end(), folders.rbegin(), folders.rend());
    return files;
}

void SpaceRemovalThread::run()
{
    try {
        remove_all();
        return;
    } catch (const std::exception& e) {
        emit removal_log(QStringLiteral("[错误] 移至回收站出错: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        emit removal_log(QStringLiteral("[错误] 移至回收站出错: unknown error"));
    }
    // The counts are not known after an exception; entries that went before it were already
    // reported one by one through entry_removed.
    emit removal_finished(0, 0, 0);
}

void SpaceRemovalThread::remove_all()
{
    const SpaceMapTree& tree = *tree_;
    const std::string path = tree.path(entry_);
    const Kind kind = tree.kind(entry_);
    // plan() would give an empty list for these kinds; asking here lets the user hear the reason.
    if (kind != Kind::File && kind != Kind::Folder) {
        emit refused(QStringLiteral("链接、挂载点和无法读取的文件夹不会被移动"));
        emit removal_finished(0, 0, 0);
        return;
    }
    RemovalGate gate(platform_services());
    DiskCleaner cleaner(gate);
    if (const auto refusal = cleaner.map_removal_refusal(path, kind == Kind::Folder)) {
        emit refused(text(*refusal));
        emit removal_finished(0, 0, 0);
        return;
    }
    const std::vector<MapRemover::Item> items = plan(tree, entry_);
    emit refused(QString());
    // The same folders stay whatever the list holds: a second barrier.
    gate.set_exclusions(cleaner.map_removal_kept_folders({path}));
    const std::unique_ptr<CleanJournal> journal =
        CleanJournal::open_for_clean(platform_services(), [this](const SysError& error) {
            emit removal_log(QStringLiteral("[系统] 无法写入清理日志: ") + text(error.text()));
        });
    // The pointer is null if no journal could be opened, hence the checks below. The gate does not
    // own it, and it is taken back before the journal is destroyed.
    gate.set_journal(journal.get());
    const std::string name = "空间分布: 移至回收站";
    // The journal's entry is opened for the drive: the first two characters of "C:\Users\me" are
    // "C:".
    if (journal)
        journal->begin_clean(WindowsPath::with_trailing_backslash(path.substr(0, 2)), {name});

    MapRemover remover(gate);
    const MapRemover::Summary summary = remover.remove(
        items,
        [this](const MapRemover::ItemResult& r) {
            const bool gone = r.outcome == MapRemover::Outcome::Moved || r.outcome == MapRemover::Outcome::FolderGone;
            // A folder reports 0 bytes because its size is the total of what it held, and those
            // files have each reported their own.
            if (gone)
                emit entry_removed(r.item->entry, r.item->folder ? 0 : r.item->allocated);
            else if (r.outcome != MapRemover::Outcome::FolderKept || r.error)
                emit removal_log(text(MapRemover::describe(r)));
        },
        &cancel_);
    if (journal) {
        journal->category_done(name);
        journal->end_clean();
    }
    gate.set_journal(nullptr);
    emit removal_finished(summary.moved, summary.moved_bytes, summary.left);
}

}  // namespace sorvane
