#pragma once

#include "DiskCleaner.h"
#include "RemovalGate.h"
#include "DuplicateSelection.h"

#include <QString>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

namespace sorvane {


// Cleans a list of categories on its own thread with its own engine object.
// Once started it runs through the whole list; it cannot be cancelled.
class CleanThread : public QThread {
    Q_OBJECT
public:
    CleanThread(std::vector<std::string> items_to_clean, const std::string& drive_letter, QObject* parent = nullptr);
    ~CleanThread() override;

    const std::vector<std::string>& get_items_to_clean() const { return items_to_clean; }
    // The copies that the clean of duplicate files moves to the recycle bin.
    // Set before start(); nothing chosen removes nothing.
    void set_duplicate_selection(DuplicateSelection selection) { duplicate_selection = std::move(selection); }
    // Paths the user unticked in a review: each is kept, with everything
    // below it, whichever category would remove it. Set before start().
    void set_exclusions(std::vector<std::string> paths) { exclusions = std::move(paths); }

signals:
    void clean_progress(int percent, const QString& message);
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
    // Returns the copies moved and their MiB.
    std::pair<qint64, double> clean_duplicates(const QString& name);

    std::vector<std::string> items_to_clean;
    // Every removal of this worker's engine passes through here, into the journal.
    RemovalGate gate;
    DiskCleaner cleaner;
    DuplicateSelection duplicate_selection;
    // Handed to the gate on this worker's thread: a long list takes a moment
    // to index, which the window must not wait for.
    std::vector<std::string> exclusions;
};

}  // namespace sorvane
