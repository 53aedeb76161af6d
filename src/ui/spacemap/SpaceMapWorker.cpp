/*
 * Runs posted tasks one by one on a single thread, from a queue and a one-place slot for a
 * drawing. All shared state is guarded by mutex_, and wake_ rouses the loop in run() after a post
 * or at the stop. The thread starts in the constructor and ends in the destructor.
 */
#include "SpaceMapWorker.h"

namespace sorvane {

SpaceMapWorker::SpaceMapWorker(QObject* parent) : QThread(parent)
{
    start();
}

SpaceMapWorker::~SpaceMapWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Waiting tasks are dropped unrun; only the one already running is finished.
        tasks_.clear();
        drawing_.reset();
    }
    wake_.notify_all();
    wait();
}

void SpaceMapWorker::post(Task task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SpaceMapWorker::post_drawing(Task task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        drawing_ = std::move(task);
    }
    wake_.notify_one();
}

bool SpaceMapWorker::idle() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !running_task_ && tasks_.empty() && !drawing_;
}

void SpaceMapWorker::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty() || drawing_; });
            if (stopping_)
                return;
            // Other work first, in order: a drawing is for the latest state.
            if (!tasks_.empty()) {
                task = std::move(tasks_.front());
                tasks_.pop_front();
            } else {
                task = std::move(*drawing_);
                drawing_.reset();
            }
            // Set under the same lock that took the task, so idle() cannot see a moment where it
            // is neither waiting nor running.
            running_task_ = true;
        }
        // Runs without the lock, so the GUI thread can post or ask idle() during a long task.
        task();
        {
            // Idle before the GUI hears of it: it may change the tree then.
            std::lock_guard<std::mutex> lock(mutex_);
            running_task_ = false;
        }
        emit task_done();
    }
}

}  // namespace sorvane
