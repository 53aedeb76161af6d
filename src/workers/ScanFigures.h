#pragma once

#include "ByteTotal.h"
#include "DuplicateSelection.h"
#include "ReviewChoices.h"
#include "ScanResults.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane {

// The figures a scan's results add up to, as the window and the scan's own
// log show them. Categories share folders (the user's temporary folder,
// INetCache and CrashDumps are each measured by two), so every total counts
// a file once, by the numbers the scan gave its files (see DistinctFiles);
// a category's own figure stays its own.
class ScanFigures {
public:
    struct Figure {
        std::int64_t count = 0;
        ByteTotal bytes;
        double mib() const { return bytes.mib(); }
    };

    // Everything the scan found, each file once: the total of the result
    // rows, large files included.
    static Figure found(const ScanResults& results);

    // What a clean of `keys` would remove, going by the scan: of each
    // category what stays ticked in its review, of the duplicate files the
    // copies chosen to go, nothing of a category that only reports (large
    // files); each file once, and a file unticked in any review kept from
    // every category, as the clean keeps it.
    static Figure cleanable(const ScanResults& results, const std::vector<std::string>& keys,
                            const ReviewChoices& reviews, const DuplicateSelection& duplicates);

    // One category's own share of that, as if it were cleaned alone (what
    // another review keeps is kept here too).
    static Figure category(const ScanResults& results, const std::string& key, const ReviewChoices& reviews,
                           const DuplicateSelection& duplicates);
};

}  // namespace sorvane
