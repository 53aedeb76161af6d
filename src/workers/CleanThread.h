#pragma once

#include "CleanOutcome.h"
#include "DiskCleaner.h"
#include "DuplicateSelection.h"
#include "RemovalGate.h"
#include "ScanItemStore.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace sorvane {


// Cleans a list of categories on its own thread with its own engine object.
// It runs through the whole list unless it is stopped, which it is between
// two files: what went stays gone, and the rest is not attempted.
class CleanThread : public QThread {
    Q_OBJECT
public:
    CleanThread(std::vector<std::string> items_to_clean, const std::string& drive_letter, QObject* parent = nullptr);
    ~CleanThread() override;

    const std::vector<std::string>& get_items_to_clean() const { return items_to_clean; }
    // From the GUI thread, at any moment of the run: no removal starts after
    // it (a recycle bin that is being emptied is emptied to the end).
    void stop();
    bool stopped() const { return stop_requested.load(); }
    // The copies that the clean of duplicate files moves to the recycle bin.
    // Set before start(); nothing chosen removes nothing.
    void set_duplicate_selection(DuplicateSelection selection) { duplicate_selection = std::move(selection); }
    // Paths the user unticked in a review: each is kept, with everything
    // below it, whichever category would remove it. Set before start().
    void set_exclusions(std::vector<std::string> paths) { exclusions = std::move(paths); }
    // The items of the scan of empty folders that this clean follows: only
    // those folders, and only while they are still empty, are removed.
    // Set before start(); none given removes no folder.
    void set_empty_folders_found(std::shared_ptr<const ScanItemStore> items) { empty_folders_found = std::move(items); }

signals:
    // A category begins or failed, and while one removes its files, how far
    // it is (at least twice a second while files go).
    void clean_progress(int percent, const QString& message);
    // What the whole clean did; right before clean_finished.
    void clean_outcome(const sorvane::CleanOutcome& outcome);
    void clean_finished(int status);
    void clean_log(const QString& message);
    // A program ("Chrome") was running, so the files it holds were left.
    void clean_skipped(const QString& program);

protected:
    void run() override;

private:
    void clean_all();
    void log(const QString& message);
    // Hands the kept paths to the gate, which resolves them, and logs those
    // that name nothing.
    void keep_exclusions();
    // Hands the folders the user was shown as empty to the engine.
    void take_empty_folders_found();
    // Returns the copies moved and their MiB.
    std::pair<qint64, double> clean_duplicates(const QString& name, CleanOutcome& outcome);
    // Follows the removals of the category at `index` of `total`, which
    // measured `expected` items, and tells how far it is.
    void follow_category(int index, int total, const QString& name, qint64 expected, bool folders);
    void report_progress(bool final_report);
    void finish(CleanOutcome& outcome, qint64 total_count, double total_mb, qint64 total_folders);

    std::vector<std::string> items_to_clean;
    // Every removal of this worker's engine passes through here, into the journal.
    RemovalGate gate;
    DiskCleaner cleaner;
    DuplicateSelection duplicate_selection;
    // Handed to the gate on this worker's thread: a long list takes a moment
    // to index, which the window must not wait for.
    std::vector<std::string> exclusions;
    std::shared_ptr<const ScanItemStore> empty_folders_found;
    std::atomic<bool> stop_requested{false};

    // The category being cleaned, as its progress is told.
    struct Progress {
        int index = 0;
        int total = 1;
        QString name;
        qint64 expected = 0;
        bool folders = false;
        qint64 went = 0;
        qint64 stayed = 0;
        int reports = 0;
        std::chrono::steady_clock::time_point last_report;
    };
    Progress progress;
};

}  // namespace sorvane
