#include "ScanFigures.h"

#include "DiskCleaner.h"
#include "DistinctTotal.h"

namespace sorvane {

namespace {

// The numbers of a result whose counts they can stand for: one per item,
// or one per copy of the duplicate groups.
const std::vector<std::uint32_t>* numbers_of(const CategoryResult& result)
{
    const std::vector<std::uint32_t>* numbers = result.file_numbers.get();
    if (!numbers)
        return nullptr;
    if (result.items)
        return numbers->size() == result.items->size() ? numbers : nullptr;
    std::size_t copies = 0;
    for (const DuplicateGroup& group : result.duplicate_groups)
        copies += group.files.size();
    return numbers->size() == copies ? numbers : nullptr;
}

// What a category has no numbers for is counted as the category gives it:
// a file shared with another category may then count twice, never not at all.
struct Unnumbered {
    std::int64_t count = 0;
    ByteTotal bytes;
};

// Adds each copy of the duplicate groups that `take` says counts.
template <class Take>
void add_copies(const CategoryResult& result, const std::vector<DuplicateGroup>& groups, Take take,
                DistinctTotal& total, Unnumbered& rest)
{
    const std::vector<std::uint32_t>* numbers = numbers_of(result);
    std::size_t k = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t f = 0; f < groups[g].files.size(); ++f, ++k) {
            if (!take(g, f))
                continue;
            if (numbers)
                total.add((*numbers)[k], groups[g].size);
            else {
                ++rest.count;
                rest.bytes.add(groups[g].size);
            }
        }
    }
}

ScanFigures::Figure figure_of(const DistinctTotal& total, const Unnumbered& rest)
{
    ScanFigures::Figure f;
    f.count = total.count() + rest.count;
    f.bytes = total.bytes();
    f.bytes.add(rest.bytes);
    return f;
}

void add_unnumbered(const CategoryResult& result, Unnumbered& rest)
{
    rest.count += result.count;
    rest.bytes.add(static_cast<std::uint64_t>(result.size_mb * 1048576.0 + 0.5));
}

}  // namespace

ScanFigures::Figure ScanFigures::found(const ScanResults& results)
{
    DistinctTotal total;
    Unnumbered rest;
    for (const auto& [key, result] : results) {
        if (key == "duplicate_files") {
            // The copies the automatic choice would not keep: what the row shows.
            const auto& groups = result.duplicate_groups;
            add_copies(
                result, groups,
                [&groups](std::size_t g, std::size_t f) { return f != DuplicateSelection::automatic_keeper(groups[g]); },
                total, rest);
            continue;
        }
        const std::vector<std::uint32_t>* numbers = numbers_of(result);
        if (!numbers) {
            add_unnumbered(result, rest);
            continue;
        }
        for (std::size_t i = 0; i < numbers->size(); ++i)
            total.add((*numbers)[i], result.items->bytes(i));
    }
    return figure_of(total, rest);
}

ScanFigures::Figure ScanFigures::cleanable(const ScanResults& results, const std::vector<std::string>& keys,
                                           const ReviewChoices& reviews, const DuplicateSelection& duplicates)
{
    DistinctTotal total;
    Unnumbered rest;
    // First what the user keeps, from every review: the clean keeps such a
    // file whichever category would remove it.
    for (const auto& [key, result] : results) {
        const ItemTicks* ticks = reviews.find(key);
        const std::vector<std::uint32_t>* numbers = numbers_of(result);
        if (!ticks || !numbers || ticks->items() != result.items.get())
            continue;
        for (std::size_t i = 0; i < numbers->size(); ++i) {
            if (!ticks->ticked(i))
                total.keep((*numbers)[i]);
        }
    }
    for (const std::string& key : keys) {
        const CategoryResult* result = results.find(key);
        if (!result || is_report_only(key))
            continue;
        if (key == "duplicate_files") {
            // Only a choice made on these very groups says which copies go.
            if (duplicates.groups().size() != result->duplicate_groups.size())
                continue;
            add_copies(
                *result, duplicates.groups(),
                [&duplicates](std::size_t g, std::size_t f) { return duplicates.chosen(g, f); }, total, rest);
            continue;
        }
        const std::vector<std::uint32_t>* numbers = numbers_of(*result);
        const ItemTicks* ticks = reviews.find(key);
        if (ticks && ticks->items() != result->items.get())
            ticks = nullptr;
        if (!numbers) {
            add_unnumbered(*result, rest);
            continue;
        }
        for (std::size_t i = 0; i < numbers->size(); ++i) {
            if (!ticks || ticks->ticked(i))
                total.add((*numbers)[i], result->items->bytes(i));
        }
    }
    return figure_of(total, rest);
}

ScanFigures::Figure ScanFigures::category(const ScanResults& results, const std::string& key,
                                          const ReviewChoices& reviews, const DuplicateSelection& duplicates)
{
    return cleanable(results, {key}, reviews, duplicates);
}

}  // namespace sorvane
