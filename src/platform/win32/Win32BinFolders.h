#pragma once

#include <string>
#include <vector>

namespace sorvane::win32 {

// The folders at each drive root (in "C:\" form) where Windows keeps the
// recycle bins of all its users: "$Recycle.Bin" since Vista, "RECYCLER"
// (NTFS) and "RECYCLED" (FAT) before it, which a drive that an older system
// used may still hold.
std::vector<std::string> recycle_bin_folders_on(const std::vector<std::string>& roots);

}  // namespace sorvane::win32
