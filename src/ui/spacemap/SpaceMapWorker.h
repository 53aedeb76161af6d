#pragma once

#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace sorvane {

// The space map's one worker thread: it lays out and draws the map, and
// does the other work over the whole tree (file types, cleanable places),
// one task at a time. A drawing asked for replaces one still waiting, so a
// burst of resizes draws only the last size. Tasks report back by queued
// calls to the GUI thread; none waits for the GUI.
class SpaceMapWorker : public QThread {
    Q_OBJECT
public:
    using Task = std::function<void()>;

    explicit SpaceMapWorker(QObject* parent = nullptr);
    // Waits for the task that runs (only at exit: the page lives as long as the window).
    ~SpaceMapWorker() override;

    void post(Task task);
    // A drawing: replaces the drawing that waits, if one does.
    void post_drawing(Task task);
    // No task runs or waits: nothing reads the tree now, and nothing will
    // until the GUI thread posts again.
    bool idle() const;

signals:
    // After each task, on the worker; connected queued.
    void task_done();

protected:
    void run() override;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::optional<Task> drawing_;
    bool running_task_ = false;
    bool stopping_ = false;
};

}  // namespace sorvane
