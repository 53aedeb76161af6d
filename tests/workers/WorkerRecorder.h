/*
 * Turns the signals of a scan or clean worker into text lines a test can compare, and records
 * which threads call into a fake file system. The recorder has to be connected before the worker
 * starts, and its own thread must run an event loop, since what a worker thread emits is delivered
 * only there. The platform works the other way round: worker threads write to it directly, so its
 * set of thread ids sits behind a mutex.
 */
#pragma once

#include "CleanThread.h"
#include "FakePlatform.h"
#include "ScanThread.h"

#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace sorvane::testing {

// Collects a worker's signals as text lines, in the order the window would
// receive them: every connection is queued to the test's own thread.
class WorkerRecorder : public QObject {
public:
    QStringList events;
    ScanResults last_result;
    // Nothing here sets this back to false, so a recorder that watches a second worker starts out
    // finished.
    bool finished = false;

    void watch(ScanThread* w)
    {
        connect(w, &ScanThread::scan_progress, this,
                [this](int p, const QString& m) { events << QString("progress %1 %2").arg(p).arg(m); });
        connect(w, &ScanThread::scan_result, this, [this](const ScanResults& r) {
            last_result = r;
            events << QString("result %1").arg(r.size());
        });
        connect(w, &ScanThread::scan_message, this, [this](const QString& m) { events << "message " + m; });
        // Fixed to one decimal: c = 3 and mb = 2 give "found 3 2.0".
        connect(w, &ScanThread::scan_file_found, this,
                [this](int c, double mb) { events << QString("found %1 %2").arg(c).arg(mb, 0, 'f', 1); });
        connect(w, &ScanThread::scan_log, this, [this](const QString& m) { events << "log " + m; });
        connect(w, &QThread::finished, this, [this] { finished = true; });
    }

    void watch(CleanThread* w)
    {
        connect(w, &CleanThread::clean_progress, this,
                [this](int p, const QString& m) { events << QString("progress %1 %2").arg(p).arg(m); });
        connect(w, &CleanThread::clean_finished, this, [this](int s) { events << QString("clean_finished %1").arg(s); });
        connect(w, &CleanThread::clean_log, this, [this](const QString& m) { events << "log " + m; });
        connect(w, &CleanThread::clean_skipped, this, [this](const QString& p) { events << "skipped " + p; });
        connect(w, &QThread::finished, this, [this] { finished = true; });
    }

    // The elapsed seconds differ from run to run: "(耗时 0.01s)" -> "(耗时 Ts)".
    QStringList normalized() const
    {
        QStringList out;
        // Needs exactly two decimals and the end of the line, so a time in mid-line or one written
        // as 0.1s stays as it is.
        static const QRegularExpression secs(QStringLiteral("\\(耗时 \\d+\\.\\d\\ds\\)$"));
        // Taken by value, because replace() edits in place and events must keep the original text.
        for (QString e : events)
            out << e.replace(secs, QStringLiteral("(耗时 Ts)"));
        return out;
    }

    QStringList matching(const QString& prefix) const
    {
        QStringList out;
        for (const QString& e : events) {
            if (e.startsWith(prefix))
                out << e;
        }
        return out;
    }
};

// A FakePlatform that notes which threads touch the file system and can run
// a hook when a given folder is listed (from the worker's thread).
class ObservedPlatform : public FakePlatform {
public:
    std::function<void(const std::string&)> on_list;

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        // The lock is released again before the hook runs, so a hook may call threads() without a
        // deadlock.
        note_thread();
        if (on_list)
            on_list(path);
        return FakePlatform::list_directory(path, with_details);
    }
    Result<FileInfo> file_info(const std::string& path) override
    {
        note_thread();
        return FakePlatform::file_info(path);
    }
    // Hands out a copy made under the lock, so the caller can read it while workers still add ids.
    std::set<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> lock(threads_mutex_);
        return threads_;
    }

private:
    void note_thread()
    {
        std::lock_guard<std::mutex> lock(threads_mutex_);
        threads_.insert(std::this_thread::get_id());
    }
    mutable std::mutex threads_mutex_;
    std::set<std::thread::id> threads_;
};

}  // namespace sorvane::testing
