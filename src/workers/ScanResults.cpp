/*
 * Keeps results in a flat list searched from the front; insert keeps keys unique, so find can stop
 * at its first match and the totals take each category once.
 */
#include "ScanResults.h"

#include "CleanOutcome.h"

#include <algorithm>

namespace sorvane {

void ScanResults::insert(const std::string& key, CategoryResult result)
{
    for (Entry& e : entries_) {
        if (e.first == key) {
            e.second = std::move(result);
            return;
        }
    }
    entries_.emplace_back(key, std::move(result));
}

bool ScanResults::contains(const std::string& key) const
{
    return find(key) != nullptr;
}

// The pointer leads into the vector's storage: inserting a new key may reallocate it, and clear()
// ends it.
const CategoryResult* ScanResults::find(const std::string& key) const
{
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    return it == entries_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScanResults::keys() const
{
    std::vector<std::string> out;
    for (const Entry& e : entries_)
        out.push_back(e.first);
    return out;
}

double ScanResults::total_size_mb() const
{
    double total = 0;
    // A 5 MB file that two categories counted adds 10 here; ScanFigures::found counts numbered
    // files once.
    for (const Entry& e : entries_)
        total += e.second.size_mb;
    return total;
}

qint64 ScanResults::total_count() const
{
    qint64 total = 0;
    for (const Entry& e : entries_)
        total += e.second.count;
    return total;
}

void register_worker_types()
{
    qRegisterMetaType<sorvane::CategoryResult>("sorvane::CategoryResult");
    qRegisterMetaType<sorvane::ScanResults>("sorvane::ScanResults");
    // Qt looks queued argument types up by the name spelled in the signal, so the unqualified
    // spelling is registered too.
    qRegisterMetaType<sorvane::ScanResults>("ScanResults");
    qRegisterMetaType<sorvane::CleanOutcome>("sorvane::CleanOutcome");
}

}  // namespace sorvane
