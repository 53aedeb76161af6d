/*
 * Builds candidate bin paths by joining text alone, without asking the disk, so a returned folder
 * may not exist.
 */
#include "Win32BinFolders.h"

namespace sorvane::win32 {

std::vector<std::string> recycle_bin_folders_on(const std::vector<std::string>& roots)
{
    static const char* const kNames[] = {"$Recycle.Bin", "RECYCLER", "RECYCLED"};
    std::vector<std::string> folders;
    for (std::string root : roots) {
        // Left in, an empty root would become "\", the root of the current drive.
        if (root.empty())
            continue;
        if (root.back() != '\\')
            root += '\\';
        for (const char* name : kNames)
            folders.push_back(root + name);
    }
    return folders;
}

}  // namespace sorvane::win32
