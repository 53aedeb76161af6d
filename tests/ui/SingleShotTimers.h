#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>

// The timers of QTimer::singleShot(ms, receiver, slot) that wait to fire, as
// a clock a test can move on: it notes which ones an action started, with
// their delays, and fires one at once instead of waiting it out on the wall
// clock. Qt 5 makes each of them a small object (QSingleShotTimer) owned by
// the thread's event dispatcher, which knows their intervals; a timer event
// sent to it runs the slot and ends it, as its own timeout would.
namespace single_shot_timers {

struct Timer {
    QPointer<QObject> object;
    int id = 0;
    int interval_ms = 0;
};

inline QList<Timer> pending()
{
    QList<Timer> out;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return out;
    for (QObject* child : dispatcher->children()) {
        if (qstrcmp(child->metaObject()->className(), "QSingleShotTimer") != 0)
            continue;
        for (const QAbstractEventDispatcher::TimerInfo& info : dispatcher->registeredTimers(child))
            out.append({child, info.timerId, info.interval});
    }
    return out;
}

// The delays of the timers pending now that were not pending in `before`.
inline QList<Timer> started_since(const QList<Timer>& before)
{
    QList<Timer> out;
    for (const Timer& t : pending()) {
        const bool old = std::any_of(before.begin(), before.end(),
                                     [&](const Timer& b) { return b.object == t.object && b.id == t.id; });
        if (!old)
            out.append(t);
    }
    return out;
}

inline QList<int> intervals(const QList<Timer>& timers)
{
    QList<int> out;
    for (const Timer& t : timers)
        out.append(t.interval_ms);
    std::sort(out.begin(), out.end());
    return out;
}

// Fires the one timer of `timers` with this delay; false when there is not exactly one.
inline bool fire(const QList<Timer>& timers, int interval_ms)
{
    QList<Timer> matching;
    for (const Timer& t : timers)
        if (t.interval_ms == interval_ms && t.object)
            matching.append(t);
    if (matching.size() != 1)
        return false;
    QTimerEvent event(matching.first().id);
    QCoreApplication::sendEvent(matching.first().object, &event);
    return true;
}

}  // namespace single_shot_timers
