#include "FoldedPathSet.h"

#include "CaseFold.h"

#include <algorithm>

namespace sorvane {

namespace {

// "C:\Keep" and "c:\keep\" both become the key "c:\keep\" (on Windows
// "C:\KEEP\"): a prefix that matches the folder itself and everything below.
std::string key_of(const std::string& path)
{
    std::string key = fold_case(path);
    if (key.empty() || key.back() != '\\')
        key += '\\';
    return key;
}

}  // namespace

void FoldedPathSet::assign(const std::vector<std::string>& paths)
{
    index_.clear();
    sorted_.clear();
    text_.clear();
    // Reserved up front: the index holds views into these strings, which must never move.
    text_.reserve(paths.size());
    for (const std::string& p : paths) {
        if (p.empty())
            continue;
        text_.push_back(key_of(p));
        index_.insert(text_.back());
    }
}

bool FoldedPathSet::covers(const std::string& path) const
{
    if (index_.empty())
        return false;
    const std::string key = key_of(path);
    const std::string_view view(key);
    for (std::size_t cut = view.find('\\'); cut != std::string_view::npos; cut = view.find('\\', cut + 1)) {
        if (index_.count(view.substr(0, cut + 1)) != 0)
            return true;
    }
    return false;
}

bool FoldedPathSet::holds_below(const std::string& path) const
{
    if (index_.empty())
        return false;
    if (sorted_.empty()) {
        sorted_.assign(index_.begin(), index_.end());
        std::sort(sorted_.begin(), sorted_.end());
    }
    const std::string key = key_of(path);
    // Everything below the key sorts right after the key itself.
    auto it = std::upper_bound(sorted_.begin(), sorted_.end(), std::string_view(key));
    return it != sorted_.end() && it->substr(0, key.size()) == key;
}

}  // namespace sorvane
