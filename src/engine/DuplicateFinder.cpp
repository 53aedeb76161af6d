#include "DuplicateFinder.h"

#include "ContentHash.h"
#include "FileTimes.h"
#include "CompactFileList.h"
#include "ReadableFile.h"
#include "WindowsPath.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>

namespace sorvane {

namespace {

// Head and tail read by the second stage for files larger than
// kWholeReadBytes.
constexpr std::size_t kEdgeBytes = 4096;
constexpr std::size_t kReadBytes = DuplicateFinder::kReadBytes;
constexpr std::size_t kWholeReadBytes = DuplicateFinder::kWholeReadBytes;
constexpr unsigned kMaxThreads = 4;
// Files a reading thread takes at a time: few enough that the threads end
// together, enough that they seldom meet at the counter.
constexpr std::size_t kBatch = 16;

// What the reading stages learnt of one candidate.
struct Examined {
    FileIdentity identity;
    ContentDigest key;
    bool ok = false;     // still a candidate after the last stage that read it
    bool whole = false;  // key covers the whole contents
};

// What a reading thread keeps from one file to the next: nothing is
// allocated per file.
struct Scratch {
    explicit Scratch(std::size_t buffer_size) : buffer(buffer_size) {}
    std::vector<char> buffer;
    std::string path;
    ContentHasher hasher;
};

bool unchanged(const FileInfo& listed, const Result<FileInfo>& now)
{
    return now && now->type == EntryType::File && now->size == listed.size && same_modification_time(listed, *now);
}

unsigned thread_count(unsigned asked)
{
    if (asked > 0)
        return asked;
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(hardware == 0 ? 2u : hardware, 1u, kMaxThreads);
}

// Runs `work(i, scratch)` for i in [0, n) on up to `threads` threads, each
// with scratch space of its own. Results go to slots indexed by i, so that
// the outcome never depends on timing. What a call throws ends the run: no
// thread takes another item, every thread is joined, and the first
// exception is thrown again here, on the caller's thread.
void run_parallel(std::size_t n, unsigned threads, std::size_t buffer_size,
                  const std::function<void(std::size_t, Scratch&)>& work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    const auto worker = [&] {
        try {
            Scratch scratch(buffer_size);
            for (std::size_t start = next.fetch_add(kBatch); start < n; start = next.fetch_add(kBatch)) {
                const std::size_t end = std::min(n, start + kBatch);
                for (std::size_t i = start; i < end; ++i) {
                    if (failed.load())
                        return;
                    work(i, scratch);
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(failure_mutex);
            if (!failure)
                failure = std::current_exception();
            failed.store(true);
        }
    };
    const std::size_t extra = std::min<std::size_t>(threads, n) > 0 ? std::min<std::size_t>(threads, n) - 1 : 0;
    std::vector<std::thread> pool;
    try {
        pool.reserve(extra);
        for (std::size_t t = 0; t < extra; ++t)
            pool.emplace_back(worker);
    } catch (...) {
        // No more threads to be had: those started and this one share the work.
    }
    worker();
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool read_exactly(ReadableFile& file, std::uint64_t offset, char* buffer, std::size_t size)
{
    const auto n = file.read_at(offset, buffer, size);
    return n && *n == size;
}

// Runs of equal `same` in members[begin, end), already sorted so that equal
// ones are adjacent: `each(first, last)` for each run of two or more.
template <class Same, class Each>
void for_each_run(const std::vector<std::uint32_t>& members, std::size_t begin, std::size_t end, Same same, Each each)
{
    for (std::size_t m = begin; m < end;) {
        std::size_t m_end = m + 1;
        while (m_end < end && same(members[m_end], members[m]))
            ++m_end;
        if (m_end - m >= 2)
            each(m, m_end);
        m = m_end;
    }
}


using Canceled = std::function<bool()>;

// Runs of candidates one after another in `members`, each ended at its
// entry of `ends`.
struct Runs {
    std::vector<std::uint32_t> members;
    std::vector<std::uint32_t> ends;

    void add(std::vector<std::uint32_t>::const_iterator first, std::vector<std::uint32_t>::const_iterator last)
    {
        members.insert(members.end(), first, last);
        ends.push_back(static_cast<std::uint32_t>(members.size()));
    }
    template <class Each>
    void each(Each each_run)
    {
        for (std::size_t r = 0, begin = 0; r < ends.size(); begin = ends[r++])
            each_run(begin, static_cast<std::size_t>(ends[r]));
    }
};

// Orders candidates by key, then as one file, then by path: of several
// names of one file the first in path order comes first.
struct ByKey {
    const CompactFileList& list;
    const std::vector<Examined>& examined;

    bool operator()(std::uint32_t a, std::uint32_t b) const
    {
        if (!(examined[a].key == examined[b].key))
            return examined[a].key < examined[b].key;
        if (!(examined[a].identity == examined[b].identity))
            return examined[a].identity < examined[b].identity;
        return list.path_less(list[a], list[b]);
    }
    bool same_key(std::uint32_t a, std::uint32_t b) const { return examined[a].key == examined[b].key; }
    bool same_file(std::uint32_t a, std::uint32_t b) const
    {
        return same_key(a, b) && examined[a].identity == examined[b].identity;
    }
};

// Stage 2: identity and a hash of the whole of a small file, or of the
// head and tail of a larger one. Read in the order of the listing, a
// folder's files one after another, as they lie on the disk.
void read_first(PlatformServices& platform, const CompactFileList& list, std::vector<Examined>& examined,
                unsigned threads, const Canceled& canceled)
{
    std::vector<std::uint32_t> order(list.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tie(list[a].folder, list[a].name) < std::tie(list[b].folder, list[b].name);
    });
    run_parallel(order.size(), threads, kWholeReadBytes, [&](std::size_t t, Scratch& scratch) {
        if (canceled())
            return;
        const CompactFileList::File& f = list[order[t]];
        Examined& e = examined[order[t]];
        list.path(f, scratch.path);
        auto file = platform.open_for_reading(scratch.path);
        if (!file)
            return;
        e.identity = (*file)->identity();
        char* const buffer = scratch.buffer.data();
        if (f.size <= kWholeReadBytes) {
            const std::size_t size = static_cast<std::size_t>(f.size);
            if (!read_exactly(**file, 0, buffer, size))
                return;
            e.key = ContentHasher::of(buffer, size);
            e.whole = true;
        } else {
            if (!read_exactly(**file, 0, buffer, kEdgeBytes) ||
                !read_exactly(**file, f.size - kEdgeBytes, buffer + kEdgeBytes, kEdgeBytes))
                return;
            e.key = ContentHasher::of(buffer, 2 * kEdgeBytes);
        }
        // Compared with the listing once the bytes are in: a file that
        // changed since, before or while it was read, is left out.
        if (!unchanged(list.info(f), (*file)->info()))
            return;
        e.ok = true;
    });
}

// The runs of one size and key of two or more files, each file once: those
// read whole (groups already) and those compared by head and tail.
void split_alike(const CompactFileList& list, const std::vector<Examined>& examined, Runs& whole, Runs& partial)
{
    const ByKey by_key{list, examined};
    std::vector<std::uint32_t> members;
    for (std::size_t i = 0; i < list.size();) {
        std::size_t end = i + 1;
        while (end < list.size() && list[end].size == list[i].size)
            ++end;
        members.clear();
        for (std::size_t k = i; k < end; ++k) {
            if (examined[k].ok)
                members.push_back(static_cast<std::uint32_t>(k));
        }
        std::sort(members.begin(), members.end(), by_key);
        members.erase(std::unique(members.begin(), members.end(),
                                  [&](std::uint32_t a, std::uint32_t b) { return by_key.same_file(a, b); }),
                      members.end());
        for_each_run(
            members, 0, members.size(), [&](std::uint32_t a, std::uint32_t b) { return by_key.same_key(a, b); },
            [&](std::size_t m, std::size_t m_end) {
                (examined[members[m]].whole ? whole : partial)
                    .add(members.begin() + static_cast<std::ptrdiff_t>(m),
                         members.begin() + static_cast<std::ptrdiff_t>(m_end));
            });
        i = end;
    }
}

// Stage 3: the whole contents of the files in `to_read`, largest first so
// that the threads finish together.
void read_whole(PlatformServices& platform, const CompactFileList& list, std::vector<Examined>& examined,
                std::vector<std::uint32_t> to_read, unsigned threads, const Canceled& canceled)
{
    std::sort(to_read.begin(), to_read.end(), [&](std::uint32_t a, std::uint32_t b) {
        return list[a].size != list[b].size ? list[a].size > list[b].size : a < b;
    });
    run_parallel(to_read.size(), threads, kReadBytes, [&](std::size_t t, Scratch& scratch) {
        const CompactFileList::File& f = list[to_read[t]];
        Examined& e = examined[to_read[t]];
        e.ok = false;
        if (canceled())
            return;
        list.path(f, scratch.path);
        const FileInfo found = list.info(f);
        auto file = platform.open_for_reading(scratch.path);
        if (!file || !unchanged(found, (*file)->info()) || !((*file)->identity() == e.identity))
            return;
        scratch.hasher.reset();
        for (std::uint64_t offset = 0; offset < f.size;) {
            if (canceled())
                return;
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBytes, f.size - offset));
            if (!read_exactly(**file, offset, scratch.buffer.data(), want))
                return;
            scratch.hasher.update(scratch.buffer.data(), want);
            offset += want;
        }
        if (!unchanged(found, (*file)->info()))
            return;
        e.key = scratch.hasher.digest();
        e.ok = true;
    });
}

// The runs of `partial` split again by their whole contents, after `whole`.
Runs regroup(const CompactFileList& list, const std::vector<Examined>& examined, Runs whole, Runs& partial)
{
    const ByKey by_key{list, examined};
    std::vector<std::uint32_t>& members = partial.members;
    partial.each([&](std::size_t begin, std::size_t end) {
        const auto first = members.begin() + static_cast<std::ptrdiff_t>(begin);
        const auto failed = std::remove_if(first, members.begin() + static_cast<std::ptrdiff_t>(end),
                                           [&](std::uint32_t k) { return !examined[k].ok; });
        std::sort(first, failed, by_key);
        for_each_run(
            members, begin, static_cast<std::size_t>(failed - members.begin()),
            [&](std::uint32_t a, std::uint32_t b) { return by_key.same_key(a, b); },
            [&](std::size_t m, std::size_t m_end) {
                whole.add(members.begin() + static_cast<std::ptrdiff_t>(m),
                          members.begin() + static_cast<std::ptrdiff_t>(m_end));
            });
    });
    return whole;
}

// Each run a group, its copies in path order, with what the listing said.
std::vector<DuplicateGroup> groups_of(const CompactFileList& list, Runs& runs)
{
    std::vector<DuplicateGroup> groups;
    groups.reserve(runs.ends.size());
    runs.each([&](std::size_t begin, std::size_t end) {
        DuplicateGroup g;
        g.size = list[runs.members[begin]].size;
        g.files.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k)
            g.files.push_back(DuplicateCopy{list.path(list[runs.members[k]]), list.info(list[runs.members[k]])});
        std::sort(g.files.begin(), g.files.end(),
                  [](const DuplicateCopy& a, const DuplicateCopy& b) { return a.path < b.path; });
        groups.push_back(std::move(g));
    });
    return groups;
}

}  // namespace

std::int64_t DuplicateFinder::Outcome::redundant_count() const
{
    std::int64_t count = 0;
    for (const DuplicateGroup& g : groups)
        count += static_cast<std::int64_t>(g.files.size()) - 1;
    return count;
}

std::uint64_t DuplicateFinder::Outcome::redundant_bytes() const
{
    std::uint64_t bytes = 0;
    for (const DuplicateGroup& g : groups)
        bytes += g.redundant_bytes();
    return bytes;
}

DuplicateFinder::DuplicateFinder(PlatformServices& platform, Options options, CancelCheck canceled)
    : platform_(platform), options_(std::move(options)), canceled_(std::move(canceled))
{
    if (options_.min_size == 0)
        options_.min_size = 1;
    for (std::string& e : options_.excluded)
        e = WindowsPath::ascii_lower(e);
    for (std::string& e : options_.excluded_names)
        e = WindowsPath::ascii_lower(e);
}

bool DuplicateFinder::excluded(const std::string& parent, const std::string& name) const
{
    const auto listed = [](const std::vector<std::string>& list, const std::string& lower) {
        return std::find(list.begin(), list.end(), lower) != list.end();
    };
    if (listed(options_.excluded_names, WindowsPath::ascii_lower(name)))
        return true;
    return !options_.excluded.empty() &&
           listed(options_.excluded, WindowsPath::ascii_lower(WindowsPath::join(parent, name)));
}

bool DuplicateFinder::canceled() const
{
    return (options_.cancel_flag && options_.cancel_flag->load()) || (canceled_ && canceled_());
}

void DuplicateFinder::sort_groups(std::vector<DuplicateGroup>& groups)
{
    std::sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
        if (a.redundant_bytes() != b.redundant_bytes())
            return a.redundant_bytes() > b.redundant_bytes();
        return a.files.front().path < b.files.front().path;
    });
}

DuplicateFinder::Outcome DuplicateFinder::find(const std::vector<std::string>& roots)
{
    Outcome outcome;

    // Stage 1: the listing. Only sizes that occur twice go on; the list is
    // in size order from here on.
    CompactFileList list;
    const bool overlapping = list_roots(roots, list);
    if (canceled()) {
        outcome.canceled = true;
        return outcome;
    }
    const std::size_t listed = list.keep_shared_sizes(overlapping);
    if (options_.progress)
        options_.progress(Progress{Progress::Stage::Listed, listed, list.size()});

    const unsigned threads = thread_count(options_.threads);
    const Canceled is_canceled = [this] { return canceled(); };
    std::vector<Examined> examined(list.size());
    read_first(platform_, list, examined, threads, is_canceled);
    if (canceled()) {
        outcome.canceled = true;
        return outcome;
    }
    Runs whole;
    Runs partial;
    split_alike(list, examined, whole, partial);

    if (options_.progress && !partial.members.empty())
        options_.progress(Progress{Progress::Stage::EdgesCompared, 0, partial.members.size()});
    read_whole(platform_, list, examined, partial.members, threads, is_canceled);
    if (canceled()) {
        outcome.canceled = true;
        return outcome;
    }
    Runs found = regroup(list, examined, std::move(whole), partial);
    // What the reading learnt is let go before the paths are put together.
    std::vector<Examined>().swap(examined);
    partial = Runs{};
    outcome.groups = groups_of(list, found);
    sort_groups(outcome.groups);
    return outcome;
}

}  // namespace sorvane
