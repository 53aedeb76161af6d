#pragma once

#include "FileTime.h"
#include "PlatformServices.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// Moves what the user picked on the space map into the recycle bin, file by
// file, exactly as the size tree saw it. Right before each move the file is
// looked at again without following anything: still a regular file, of the
// size and modification time the tree holds (to the 100 ns Windows keeps
// file times in); anything else (gone, changed, made a link, a folder now)
// stays. A folder goes once its files have gone
// and it is empty; one that still holds something (a link, a mount point,
// a file that stayed) stays with what it holds. Every removal passes
// through the platform it is given, which is meant to be a RemovalGate
// with a journal; a failure never stops the rest.
class MapRemover {
public:
    // One thing to move, in the order given: a folder after all below it.
    struct Item {
        std::string path;
        bool folder = false;
        std::uint64_t size = 0;       // logical bytes of a file, as the tree saw it
        std::uint64_t allocated = 0;  // what its going frees on the disk
        FileTime mtime;               // modification time
        std::uint32_t entry = 0;      // the tree's index, handed back in the report
    };
    enum class Outcome {
        Moved,        // a file in the recycle bin now
        FolderGone,   // an emptied folder removed
        FolderKept,   // a folder that still holds something
        Changed,      // not as the tree saw it: left where it is
        Refused,      // the bin or the gate would not take it
        Canceled,     // not tried: the user stopped the removal
    };
    struct ItemResult {
        const Item* item = nullptr;
        Outcome outcome = Outcome::Moved;
        std::optional<SysError> error;
    };
    struct Summary {
        std::int64_t moved = 0;
        std::uint64_t moved_bytes = 0;  // allocated bytes of the moved files
        std::int64_t folders_removed = 0;
        std::int64_t left = 0;  // files that stayed: changed, refused or not tried
    };
    using Report = std::function<void(const ItemResult&)>;

    explicit MapRemover(PlatformServices& platform) : platform_(platform) {}

    Summary remove(const std::vector<Item>& items, const Report& report = {},
                   const std::atomic<bool>* cancel = nullptr);

    // The log's line for a result that is not a plain move.
    static std::string describe(const ItemResult& result);

private:
    Outcome move_file(const Item& item, std::optional<SysError>& error);
    Outcome remove_folder(const Item& item, std::optional<SysError>& error);

    PlatformServices& platform_;
};

}  // namespace sorvane
