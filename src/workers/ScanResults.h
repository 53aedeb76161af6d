#pragma once

#include "CategoryResult.h"

#include <QMetaType>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace sorvane {

// Category key -> result, kept in the order the categories were scanned.
// Built by a scan worker and handed to the window whole, by value.
class ScanResults {
public:
    using Entry = std::pair<std::string, CategoryResult>;

    // Replaces an existing key in place, else appends.
    void insert(const std::string& key, CategoryResult result);
    bool contains(const std::string& key) const;
    const CategoryResult* find(const std::string& key) const;
    std::vector<std::string> keys() const;

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

    double total_size_mb() const;
    qint64 total_count() const;

    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

// Makes the workers' types known to Qt's queued connections. Safe to call often.
void register_worker_types();

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::ScanResults)
