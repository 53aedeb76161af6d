/*
 * Matches the items listed before an emptying against those listed after it, by path, and sorts
 * each earlier item into removed or failed. Without a later listing, the emptying's status decides
 * for all of them at once.
 */
#include "RecycleBinComparison.h"

#include <map>
#include <string>

namespace sorvane {

namespace {

SysError stayed_error(const std::string& path)
{
    SysError e;
    e.path = path;
    e.message = "still in the recycle bin after it was emptied";
    return e;
}

}  // namespace

RecycleBinEmptying compare_recycle_bin(const std::vector<RecycleBinItem>& before,
                                       const Result<RecycleBinListing>& after, const Status& emptied)
{
    RecycleBinEmptying result;
    if (!after) {
        if (emptied) {
            result.removed = static_cast<std::int64_t>(before.size());
            for (const RecycleBinItem& item : before)
                result.removed_bytes += item.size.value_or(0);
        } else {
            result.failed = static_cast<std::int64_t>(before.size());
            result.error = emptied.error();
        }
        return result;
    }
    // Paths may repeat (an item whose name cannot be read): count them.
    std::map<std::string, int> remaining;
    for (const RecycleBinItem& item : after->items)
        ++remaining[item.path];
    for (const RecycleBinItem& item : before) {
        auto it = remaining.find(item.path);
        if (it != remaining.end() && it->second > 0) {
            // Each match uses up one copy: a path listed twice before and once after gives one
            // failed and one removed.
            --it->second;
            ++result.failed;
            // Only the first item that stayed sets the error; stayed_error() fills in when the
            // emptying itself reported success.
            if (!result.error)
                result.error = emptied ? stayed_error(item.path) : emptied.error();
        } else {
            ++result.removed;
            result.removed_bytes += item.size.value_or(0);
        }
    }
    return result;
}

}  // namespace sorvane
