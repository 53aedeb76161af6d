#pragma once

#include <QMetaType>
#include <QStringList>

namespace sorvane {

// What a whole clean did, for the window to tell the user when it ends.
struct CleanOutcome {
    qint64 files = 0;          // files and bin items removed for good
    double files_mb = 0;       // what they took
    qint64 folders = 0;        // empty folders removed
    qint64 moved = 0;          // duplicate copies moved to the recycle bin
    double moved_mb = 0;
    qint64 skipped_copies = 0;  // chosen copies left where they were (changed since the scan, ...)
    qint64 failed = 0;         // tried, and still there
    bool stopped = false;      // the user stopped it
    // Display names of the categories it never reached (stopped), and of
    // those that failed as a whole.
    QStringList not_attempted;
    QStringList failed_categories;
    // Programs that were running, whose caches were left.
    QStringList skipped_programs;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::CleanOutcome)
