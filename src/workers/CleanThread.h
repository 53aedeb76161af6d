#pragma once

#include "DiskCleaner.h"
#include "DuplicateSelection.h"

#include <QString>
#include <QThread>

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

signals:
    void clean_progress(int percent, const QString& message);
    void clean_finished(int status);
    void clean_log(const QString& message);

protected:
    void run() override;

private:
    void log(const QString& message);
    // Returns the copies moved and their MiB.
    std::pair<qint64, double> clean_duplicates(const QString& name);

    std::vector<std::string> items_to_clean;
    DiskCleaner cleaner;
    DuplicateSelection duplicate_selection;
};

}  // namespace sorvane
