#pragma once

#include "DiskCleaner.h"
#include "RemovalGate.h"

#include <QString>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

namespace sorvane {

class CleanJournal;

// Cleans a list of categories on its own thread with its own engine object.
// Once started it runs through the whole list; it cannot be cancelled.
class CleanThread : public QThread {
    Q_OBJECT
public:
    CleanThread(std::vector<std::string> items_to_clean, const std::string& drive_letter, QObject* parent = nullptr);
    ~CleanThread() override;

    const std::vector<std::string>& get_items_to_clean() const { return items_to_clean; }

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
    // Opens "cleaner.log" in the program's folder; says once in the log when
    // it cannot, and the clean goes on without it.
    std::unique_ptr<CleanJournal> open_journal();
    void report_journal_failure(const SysError& error);

    std::vector<std::string> items_to_clean;
    // Every removal of this worker's engine passes through here, into the journal.
    RemovalGate gate;
    DiskCleaner cleaner;
    bool journal_failure_reported = false;
};

}  // namespace sorvane
