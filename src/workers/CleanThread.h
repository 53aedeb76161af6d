#pragma once

#include "DiskCleaner.h"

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

signals:
    void clean_progress(int percent, const QString& message);
    void clean_finished(int status);
    void clean_log(const QString& message);

protected:
    void run() override;

private:
    void clean_all();
    void log(const QString& message);

    std::vector<std::string> items_to_clean;
    DiskCleaner cleaner;
};

}  // namespace sorvane
