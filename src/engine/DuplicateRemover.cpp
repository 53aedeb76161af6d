#include "DuplicateRemover.h"

#include "CleanJournal.h"
#include "FileTimes.h"
#include "ReadableFile.h"

#include <cstring>
#include <memory>

namespace sorvane {

namespace {

// Bytes per read. Both buffers in remove() have this size, so a larger read would overrun them.
constexpr std::size_t kCompareBytes = std::size_t{1} << 20;

// A failed query counts as changed; `now` is tested first because the later terms dereference it.
bool as_found(const DuplicateCopy& copy, const Result<FileInfo>& now)
{
    return now && now->type == EntryType::File && now->size == copy.found.size &&
           same_modification_time(copy.found, *now);
}

// Whether the copy's content has left this disk (a cloud placeholder now):
// asked of its attributes, which fetch nothing, before anything opens it.
bool not_on_disk(PlatformServices& platform, const DuplicateCopy& copy)
{
    const auto now = platform.file_info(copy.path);
    return now && now->content_remote;
}

// The file opened and still as the scan found it; nullptr otherwise.
std::unique_ptr<ReadableFile> open_as_found(PlatformServices& platform, const DuplicateCopy& copy)
{
    // A file that cannot be opened and one that has changed both give nullptr, so remove() reports
    // either as changed, not as ReadFailed.
    auto file = platform.open_for_reading(copy.path);
    if (!file || !as_found(copy, (*file)->info()))
        return nullptr;
    return std::move(*file);
}

enum class Comparison { Same, Differs, ReadFailed };

// Sets `error` only when it returns ReadFailed. A size of 0 gives Same without any read.
Comparison compare_contents(ReadableFile& a, ReadableFile& b, std::uint64_t size, std::vector<char>& buf_a,
                            std::vector<char>& buf_b, std::optional<SysError>& error)
{
    for (std::uint64_t offset = 0; offset < size;) {
        // The last read is cut to what is left: 2.5 MiB is compared as 1 MiB, 1 MiB and 0.5 MiB.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kCompareBytes, size - offset));
        const auto na = a.read_at(offset, buf_a.data(), want);
        const auto nb = b.read_at(offset, buf_b.data(), want);
        if (!na || !nb) {
            // If both reads fail, the error of `a`, the kept copy in remove(), is the one passed
            // on.
            error = !na ? na.error() : nb.error();
            return Comparison::ReadFailed;
        }
        if (*na != want || *nb != want)
            return Comparison::Differs;  // one of them is shorter now
        if (std::memcmp(buf_a.data(), buf_b.data(), want) != 0)
            return Comparison::Differs;
        offset += want;
    }
    return Comparison::Same;
}

}  // namespace

DuplicateRemover::Summary DuplicateRemover::remove(const DuplicateSelection& selection, const Report& report)
{
    Summary summary;
    std::vector<char> buf_a(kCompareBytes), buf_b(kCompareBytes);
    const auto finish = [&](CopyResult result) {
        if (result.outcome == Outcome::Moved) {
            ++summary.moved;
            summary.moved_bytes += result.size;
        } else {
            ++summary.skipped;
            // A refusal of the bin was written by the platform's gate; a copy
            // the checks kept from it was not.
            if (journal_ && result.outcome != Outcome::MoveFailed)
                journal_->skipped(result.path, reason(result));
        }
        if (report)
            report(result);
        summary.results.push_back(std::move(result));
    };

    const auto& groups = selection.groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const DuplicateGroup& group = groups[g];
        std::vector<std::size_t> chosen;
        std::optional<std::size_t> kept_index;
        for (std::size_t f = 0; f < group.files.size(); ++f) {
            if (selection.chosen(g, f))
                chosen.push_back(f);
            else if (!kept_index)
                kept_index = f;
        }
        if (chosen.empty() || !kept_index)
            continue;  // the selection never leaves a group without a kept copy
        const DuplicateCopy& kept = group.files[*kept_index];

        for (std::size_t f : chosen) {
            if (stop_ && stop_->load()) {
                ++summary.not_attempted;
                continue;
            }
            const DuplicateCopy& copy = group.files[f];
            CopyResult result{copy.path, kept.path, Outcome::Moved, group.size, std::nullopt};
            if (not_on_disk(platform_, kept) || not_on_disk(platform_, copy)) {
                result.outcome = Outcome::NotOnDisk;
                finish(std::move(result));
                continue;
            }
            // The kept copy is opened afresh for each copy: it is checked
            // immediately before each move, not once for the group.
            const auto kept_file = open_as_found(platform_, kept);
            if (!kept_file) {
                result.outcome = Outcome::KeptCopyChanged;
                finish(std::move(result));
                continue;
            }
            const auto copy_file = open_as_found(platform_, copy);
            if (!copy_file) {
                result.outcome = Outcome::CopyChanged;
                finish(std::move(result));
                continue;
            }
            const Comparison same =
                compare_contents(*kept_file, *copy_file, group.size, buf_a, buf_b, result.error);
            if (same != Comparison::Same) {
                result.outcome = same == Comparison::Differs ? Outcome::ContentDiffers : Outcome::ReadFailed;
                finish(std::move(result));
                continue;
            }
            // Nothing may have changed while the bytes were compared.
            if (!as_found(kept, kept_file->info())) {
                result.outcome = Outcome::KeptCopyChanged;
            } else if (!as_found(copy, copy_file->info())) {
                result.outcome = Outcome::CopyChanged;
            } else if (Status moved = platform_.move_to_recycle_bin(copy.path); !moved) {
                // A stop that reached the gate after the flag was looked at:
                // the copy was never tried, so it neither failed nor stayed
                // for a reason of its own.
                if (moved.error().not_attempted) {
                    ++summary.not_attempted;
                    continue;
                }
                result.outcome = Outcome::MoveFailed;
                result.error = moved.error();
            }
            finish(std::move(result));
        }
    }
    return summary;
}

std::string DuplicateRemover::reason(const CopyResult& r)
{
    const std::string error = r.error ? ": " + r.error->text() : std::string();
    switch (r.outcome) {
    case Outcome::Moved: return {};
    case Outcome::KeptCopyChanged: return "保留的副本已不存在或已改变 (" + r.kept + ")";
    case Outcome::CopyChanged: return "文件已不存在或已改变";
    case Outcome::ContentDiffers: return "内容与保留的副本不再相同 (" + r.kept + ")";
    case Outcome::ReadFailed: return "无法读取以比较内容" + error;
    case Outcome::NotOnDisk: return "它或保留的副本的内容不在本机（云端文件），未下载比较 (" + r.kept + ")";
    case Outcome::MoveFailed: return "无法移入回收站" + error;
    }
    return {};
}

std::string DuplicateRemover::describe(const CopyResult& r)
{
    if (r.outcome == Outcome::Moved)
        return "[回收站] 已移入回收站: " + r.path;
    return (r.outcome == Outcome::MoveFailed ? "[失败] " : "[跳过] ") + r.path + ": " + reason(r);
}

}  // namespace sorvane
