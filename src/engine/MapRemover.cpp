/*
 * Works through a list of files and folders in the order given, moving files to the recycle bin
 * and removing folders that have become empty. remove() sends each item to move_file or
 * remove_folder, turns the outcome into totals and hands it to the report callback. Both helpers
 * look at the item afresh before they touch it, and describe() words a result for the log.
 */
#include "MapRemover.h"

#include "FileTimes.h"

namespace sorvane {

MapRemover::Summary MapRemover::remove(const std::vector<Item>& items, const Report& report,
                                       const std::atomic<bool>* cancel)
{
    Summary summary;
    for (const Item& item : items) {
        ItemResult result;
        // Points into the caller's list, so a result kept after the report must not outlive
        // `items`.
        result.item = &item;
        // Read once before each item: one under way is finished, and the rest are still reported,
        // each as Canceled.
        if (cancel && cancel->load())
            result.outcome = Outcome::Canceled;
        else
            result.outcome = item.folder ? remove_folder(item, result.error) : move_file(item, result.error);
        switch (result.outcome) {
        case Outcome::Moved:
            ++summary.moved;
            summary.moved_bytes += item.allocated;
            break;
        case Outcome::FolderGone: ++summary.folders_removed; break;
        case Outcome::FolderKept: break;
        case Outcome::Changed:
        case Outcome::Refused:
        case Outcome::Canceled:
            // Folders are left out of this count, whether kept or canceled.
            if (!item.folder)
                ++summary.left;
            break;
        }
        if (report)
            report(result);
    }
    return summary;
}

MapRemover::Outcome MapRemover::move_file(const Item& item, std::optional<SysError>& error)
{
    // Looked at itself: a link in its place is reported as a link, never followed.
    const Result<FileInfo> now = platform_.file_info(item.path);
    // The failed look must be tested first, as there is no FileInfo to read then. Only that case
    // fills `error`; a file whose size differs is Changed without one.
    if (!now || now->type != EntryType::File || now->size != item.size || !same_modification_step(*now, item)) {
        if (!now)
            error = now.error();
        return Outcome::Changed;
    }
    const Status moved = platform_.move_to_recycle_bin(item.path);
    if (!moved) {
        error = moved.error();
        return Outcome::Refused;
    }
    return Outcome::Moved;
}

MapRemover::Outcome MapRemover::remove_folder(const Item& item, std::optional<SysError>& error)
{
    // remove_directory takes a link to a folder too: only a real folder,
    // looked at right now, is asked to go, and only when it is empty.
    const Result<FileInfo> now = platform_.file_info(item.path);
    if (!now || now->type != EntryType::Directory)
        return Outcome::FolderKept;
    const Status removed = platform_.remove_directory(item.path);
    if (!removed) {
        // A folder that still holds something is an expected end, so it carries no error; any
        // other failure does.
        if (!removed.error().directory_not_empty)
            error = removed.error();
        return Outcome::FolderKept;
    }
    return Outcome::FolderGone;
}

std::string MapRemover::describe(const ItemResult& r)
{
    const std::string& path = r.item->path;
    const std::string error = r.error ? ": " + r.error->text() : std::string();
    switch (r.outcome) {
    case Outcome::Moved: return "[回收站] 已移入回收站: " + path;
    case Outcome::FolderGone: return "[完成] 已删除空文件夹: " + path;
    case Outcome::FolderKept: return "[保留] 文件夹中仍有内容，未删除: " + path + error;
    case Outcome::Changed: return "[跳过] " + path + ": 扫描后已改变或已不存在";
    case Outcome::Refused: return "[失败] " + path + ": 无法移入回收站" + error;
    case Outcome::Canceled: return "[停止] 未处理: " + path;
    }
    // Every outcome returns above; this serves only a value outside the enum.
    return path;
}

}  // namespace sorvane
