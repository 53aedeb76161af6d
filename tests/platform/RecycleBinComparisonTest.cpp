/*
 * Checks how the result of emptying the recycle bin is worked out from the listing before, the
 * listing after and the shell's own status. Where the second listing exists, it decides what was
 * removed; the shell's status decides only when there is none. Each case runs against the same
 * three items and compares counts, bytes and the path of the reported error.
 */
#include "RecycleBinComparison.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace sorvane;

namespace {

// Its path, "recycle bin", lets a case tell the shell's error from one made for an item that
// stayed.
SysError shell_error()
{
    SysError e;
    e.path = "recycle bin";
    e.code = 5;
    e.message = "Access is denied.";
    return e;
}

Result<RecycleBinListing> listing_of(std::vector<RecycleBinItem> items)
{
    RecycleBinListing listing;
    listing.items = std::move(items);
    return listing;
}

}  // namespace

// The shell empties every bin at once and its answer does not say what
// went: the listing after it does.
TEST(RecycleBinComparison, WhatWentIsWhatIsNoLongerListed)
{
    // The sizes add up to 7100. The item of unknown size counts as removed but adds no bytes.
    const std::vector<RecycleBinItem> before = {
        {"C:\\$Recycle.Bin\\S-1\\$Ra", std::uint64_t{100}},
        {"C:\\$Recycle.Bin\\S-1\\$Rb", std::nullopt},
        {"D:\\$Recycle.Bin\\S-1\\$Rc", std::uint64_t{7000}},
    };
    struct Case {
        const char* name;
        Result<RecycleBinListing> after;
        Status emptied;
        std::int64_t removed;
        std::uint64_t bytes;
        std::int64_t failed;
        std::optional<std::string> error_path;
    };
    // When $Rc stays, two items and 100 bytes went, and the error names $Rc. When the shell fails
    // and $Ra stays, 7000 bytes went, and the shell's error is reported instead of the item's.
    // Without a second listing it is all or nothing: three removed or three failed.
    const Case cases[] = {
        {"all went", listing_of({}), Status{}, 3, 7100, 0, std::nullopt},
        {"one stayed although the shell said it emptied all",
         listing_of({{"D:\\$Recycle.Bin\\S-1\\$Rc", std::uint64_t{7000}}}), Status{}, 2, 100, 1,
         "D:\\$Recycle.Bin\\S-1\\$Rc"},
        {"the shell failed part-way", listing_of({{"C:\\$Recycle.Bin\\S-1\\$Ra", std::uint64_t{100}}}),
         Status(shell_error()), 2, 7000, 1, "recycle bin"},
        {"an item that arrived meanwhile is neither",
         listing_of({{"C:\\$Recycle.Bin\\S-1\\$Rnew", std::uint64_t{5}}}), Status{}, 3, 7100, 0, std::nullopt},
        {"no listing after: the shell's success", Result<RecycleBinListing>(shell_error()), Status{}, 3, 7100, 0,
         std::nullopt},
        {"no listing after: the shell's failure", Result<RecycleBinListing>(shell_error()), Status(shell_error()), 0,
         0, 3, "recycle bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecycleBinEmptying r = compare_recycle_bin(before, c.after, c.emptied);
        EXPECT_EQ(r.removed, c.removed);
        EXPECT_EQ(r.removed_bytes, c.bytes);
        EXPECT_EQ(r.failed, c.failed);
        EXPECT_EQ(r.error ? std::optional<std::string>(r.error->path) : std::nullopt, c.error_path);
    }
}
