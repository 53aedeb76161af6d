#pragma once

#include "SpaceMapTree.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>

namespace sorvane {

// Builds the size tree of a drive root or a folder on its own thread, with
// progress now and then; the page takes the tree once the thread has ended.
class SpaceScanThread : public QThread {
    Q_OBJECT
public:
    SpaceScanThread(std::string path, QObject* parent = nullptr);
    // Stops the walk and waits for it (only at exit or after a stop).
    ~SpaceScanThread() override;

    void cancel() { cancel_ = true; }
    bool canceled() const { return cancel_; }
    const std::string& path() const { return path_; }
    // After the end: the tree, or nothing with the reason.
    std::shared_ptr<SpaceMapTree> take_tree() { return std::move(tree_); }
    const QString& error() const { return error_; }

signals:
    void scan_progress(quint64 entries, quint64 bytes, const QString& folder);

protected:
    void run() override;

private:
    std::string path_;
    std::atomic<bool> cancel_{false};
    std::shared_ptr<SpaceMapTree> tree_;
    QString error_;
};

}  // namespace sorvane
