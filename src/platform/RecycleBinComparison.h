#pragma once

#include "PlatformServices.h"

#include <vector>

namespace sorvane {

// What an all-at-once empty (the Windows shell's) removed, told from the
// bins' content before and after it: an item listed before and no longer
// listed went; one still listed stayed, whatever the emptying said. Items
// that arrived in the meantime are neither. When the bins cannot be listed
// afterwards, only the emptying's own answer is left: all went, or none did.
RecycleBinEmptying compare_recycle_bin(const std::vector<RecycleBinItem>& before,
                                       const Result<RecycleBinListing>& after, const Status& emptied);

}  // namespace sorvane
