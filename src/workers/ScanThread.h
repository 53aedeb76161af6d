#pragma once

#include "DiskCleaner.h"
#include "ScanResults.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <string>
#include <vector>

namespace sorvane {

// Scans a list of categories on its own thread with its own engine object,
// and reports everything by signals (queued to the window's thread).
class ScanThread : public QThread {
    Q_OBJECT
public:
    // `drive_letter` may be empty: the engine's own selected drive is used then.
    ScanThread(std::vector<std::string> categories, std::string drive_letter, QObject* parent = nullptr);
    ~ScanThread() override;

    // From the GUI thread, at any moment of the run: stop between categories
    // and, in the scans that read whole drives (large files, duplicates,
    // empty folders), between files or folders.
    void cancel();
    bool canceled() const { return is_canceled.load(); }

    const std::vector<std::string>& get_categories() const { return categories; }
    const std::string& get_drive_letter() const { return drive_letter; }

signals:
    void scan_progress(int percent, const QString& message);
    void scan_result(const sorvane::ScanResults& results);
    void scan_message(const QString& message);
    void scan_file_found(int count, double total_mb);
    void scan_log(const QString& message);

protected:
    void run() override;

private:
    void log(const QString& message);
    void scan_all();
    void on_large_file_progress(std::int64_t count, double total_mb);

    std::vector<std::string> categories;
    std::string drive_letter;
    DiskCleaner cleaner;
    std::atomic<bool> is_canceled{false};
};

}  // namespace sorvane
