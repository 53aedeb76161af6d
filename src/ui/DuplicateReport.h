#pragma once

#include "DuplicateGroup.h"

#include <QStringList>

#include <vector>

namespace sorvane::scan_report {

// The pieces the duplicate box shows, each its own paragraph: a heading;
// for each of the first 100 groups (largest waste first, as found) its copy
// size and number of copies, then its paths; a line for the groups left
// out; and the total of all groups.
QStringList duplicate_group_pieces(const std::vector<DuplicateGroup>& groups);

}  // namespace sorvane::scan_report
