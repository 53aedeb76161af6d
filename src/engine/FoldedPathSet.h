#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sorvane {

// A set of Windows paths, each standing for itself and everything below it,
// compared without letter case as the system compares names (fold_case).
// Built for a million paths: a look-up folds the path once and checks it and
// each folder above it, never the whole set.
class FoldedPathSet {
public:
    FoldedPathSet() = default;
    FoldedPathSet(const FoldedPathSet&) = delete;  // the index holds views into the texts
    FoldedPathSet& operator=(const FoldedPathSet&) = delete;

    void assign(const std::vector<std::string>& paths);
    bool empty() const { return index_.empty(); }

    // Whether `path` is in the set or lies below a path in it.
    bool covers(const std::string& path) const;
    // Whether a path of the set lies strictly below `path`.
    bool holds_below(const std::string& path) const;

private:
    std::vector<std::string> text_;                // folded, each ending in a backslash
    std::unordered_set<std::string_view> index_;  // views of text_
    mutable std::vector<std::string_view> sorted_;  // made on the first holds_below
};

}  // namespace sorvane
