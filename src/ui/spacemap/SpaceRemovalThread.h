#pragma once

#include "MapRemover.h"
#include "SpaceMapTree.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace sorvane {

// Moves one entry of the map (a file, or a folder with all it holds) into
// the recycle bin on its own thread, the way a clean removes: each file
// looked at again just before it goes, through the removal gate (the
// system's and programs' folders and the bins are kept), into the journal.
// It reads the tree only while it makes its list, before the first move;
// the page changes the tree only after this thread has ended.
class SpaceRemovalThread : public QThread {
    Q_OBJECT
public:
    using Entry = TreemapSource::Entry;

    SpaceRemovalThread(std::shared_ptr<const SpaceMapTree> tree, Entry entry, QObject* parent = nullptr);
    // Never torn down half-way: a running removal is waited for.
    ~SpaceRemovalThread() override;

    // Stops before the next file; what went stays in the bin.
    void cancel() { cancel_ = true; }

    // What to move for `entry`: its files, then its folders deepest first.
    // Links, mount points and whatever else is no file or real folder are
    // never in it (they stay, and so does the folder that holds them), nor
    // anything below a folder that could not be read.
    static std::vector<MapRemover::Item> plan(const SpaceMapTree& tree, Entry entry);

signals:
    // Before anything moves: why nothing may (an empty reason: it may).
    void refused(const QString& reason);
    // Each file or folder that went: its entry and the bytes freed on disk.
    void entry_removed(quint32 entry, quint64 bytes);
    // A line for whatever did not go as asked.
    void removal_log(const QString& message);
    void removal_finished(qint64 moved, quint64 bytes, qint64 left);

protected:
    void run() override;

private:
    void remove_all();

    std::shared_ptr<const SpaceMapTree> tree_;
    Entry entry_;
    std::atomic<bool> cancel_{false};
};

}  // namespace sorvane
