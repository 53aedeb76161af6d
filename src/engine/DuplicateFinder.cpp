#include "DuplicateFinder.h"

#include "ContentHash.h"
#include "FileTimes.h"
#include "CompactFileList.h"
#include "FileReader.h"
#include "ReadableFile.h"
#include "WindowsPath.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>
#include <tuple>

namespace sorvane {

namespace {

// Head and tail read by the second stage for files larger than
// kWholeReadBytes.
constexpr std::size_t kEdgeBytes = 4096;
constexpr std::size_t kReadBytes = DuplicateFinder::kReadBytes;
constexpr std::size_t kWholeReadBytes = DuplicateFinder::kWholeReadBytes;
// Reading threads, however few the processors: each thread waits for its
// every open and read, and with more threads than cores a core always
// finds one that has work (on two cores, four threads took 8 to 20 % less
// time than two).
constexpr unsigned kReadingThreads = 4;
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
// allocated per file but the open file itself.
struct Scratch {
    Scratch(PlatformServices& platform, std::size_t buffer_size)
        : buffer(buffer_size), reader(platform.file_reader())
    {
    }
    std::vector<char> buffer;
    std::string path;
    ContentHasher hasher;
    std::unique_ptr<FileReader> reader;
};

// A query that failed counts as a change, so a file whose state cannot be read is dropped rather
// than reported as a duplicate.
bool unchanged(const FileInfo& listed, const Result<FileInfo>& now)
{
    return now && now->type == EntryType::File && now->size == listed.size && same_modification_time(listed, *now);
}

unsigned thread_count(unsigned asked)
{
    return asked > 0 ? asked : kReadingThreads;
}

// Runs `work(i, scratch)` for i in [0, n) on up to `threads` threads, each
// with scratch space of its own. Results go to slots indexed by i, so that
// the outcome never depends on timing. What a call throws ends the run: no
// thread takes another item, every thread is joined, and the first
// exception is thrown again here, on the caller's thread.
void run_parallel(PlatformServices& platform, std::size_t n, unsigned threads, std::size_t buffer_size,
                  const std::function<void(std::size_t, Scratch&)>& work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    const auto worker = [&] {
        try {
            Scratch scratch(platform, buffer_size);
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

// A short read is a failure: the rest of the buffer still holds bytes of an earlier file, and
// hashing them would give a meaningless key.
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

// `each(begin, end)` for each run of files of one size in the list, which
// is in size order.
template <class Each>
void for_each_size(const CompactFileList& list, Each each)
{
    for (std::size_t i = 0; i < list.size();) {
        std::size_t end = i + 1;
        while (end < list.size() && list[end].size == list[i].size)
            ++end;
        each(i, end);
        i = end;
    }
}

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

constexpr std::uint32_t kNoName = std::numeric_limits<std::uint32_t>::max();

// What stage 2 reads: one name of each file, the first in path order (the
// name its group shows), and another name of the same file only where that
// one cannot be read, as the listing's identities tell names of one file.
// A size that no two files share, once the names of each file count once,
// is not read at all.
struct FirstReads {
    std::vector<std::uint32_t> order;  // the names to read, in the order they were listed
    std::vector<std::uint32_t> next;   // by index in the list: the file's next name in path order, or kNoName
};

// Whether a and b are names of one file, as the listing says.
bool one_file(const CompactFileList& list, std::uint32_t a, std::uint32_t b)
{
    const auto x = list.identity(list[a]);
    return x && x == list.identity(list[b]);
}

FirstReads plan_first_reads(const CompactFileList& list)
{
    FirstReads plan;
    plan.next.assign(list.size(), kNoName);
    std::vector<std::uint32_t> members;
    for_each_size(list, [&](std::size_t i, std::size_t end) {
        members.clear();
        for (std::size_t k = i; k < end; ++k)
            members.push_back(static_cast<std::uint32_t>(k));
        // The names of one file side by side, in path order; a file
        // listed without an identity is one file of its own.
        std::sort(members.begin(), members.end(), [&](std::uint32_t a, std::uint32_t b) {
            const auto x = list.identity(list[a]), y = list.identity(list[b]);
            if (!x || !y)
                return x.has_value() != y.has_value() ? !x : a < b;
            if (!(*x == *y))
                return *x < *y;
            return list.path_less(list[a], list[b]);
        });
        std::size_t files = 0;
        for (std::size_t m = 0; m < members.size(); ++m) {
            if (m > 0 && one_file(list, members[m - 1], members[m]))
                plan.next[members[m - 1]] = members[m];
            else
                ++files;
        }
        for (std::size_t m = 0; m < members.size() && files >= 2; ++m) {
            if (m == 0 || !one_file(list, members[m - 1], members[m]))
                plan.order.push_back(members[m]);
        }
    });
    // Read as listed, a folder's files one after another, as they lie on the disk.
    std::sort(plan.order.begin(), plan.order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return std::tie(list[a].folder, list[a].name) < std::tie(list[b].folder, list[b].name);
    });
    return plan;
}

// Stage 2 for one name: the identity of the file it opens, and a hash of
// the whole of a small file or of the head and tail of a larger one.
// False when it cannot be read, or is not (or no longer) the file listed.
bool read_first_of(const CompactFileList& list, std::uint32_t k, Examined& e, Scratch& scratch)
{
    const CompactFileList::File& f = list[k];
    list.path(f, scratch.path);
    auto file = scratch.reader->open(scratch.path);
    if (!file)
        return false;
    e.identity = (*file)->identity();
    // The name leads to another file than the listing found there: one put
    // in its place since.
    if (const auto listed = list.identity(f); listed && !(*listed == e.identity))
        return false;
    char* const buffer = scratch.buffer.data();
    if (f.size <= kWholeReadBytes) {
        const std::size_t size = static_cast<std::size_t>(f.size);
        if (!read_exactly(**file, 0, buffer, size))
            return false;
        e.key = ContentHasher::of(buffer, size);
        e.whole = true;
    } else {
        if (!read_exactly(**file, 0, buffer, kEdgeBytes) ||
            !read_exactly(**file, f.size - kEdgeBytes, buffer + kEdgeBytes, kEdgeBytes))
            return false;
        e.key = ContentHasher::of(buffer, 2 * kEdgeBytes);
    }
    // Compared with the listing once the bytes are in: a file that
    // changed since, before or while it was read, is left out.
    if (!unchanged(list.info(f), (*file)->info()))
        return false;
    e.ok = true;
    return true;
}

// Stage 2: each file by its first name that can be read.
void read_first(PlatformServices& platform, const CompactFileList& list, std::vector<Examined>& examined,
                unsigned threads, const Canceled& canceled)
{
    const FirstReads plan = plan_first_reads(list);
    run_parallel(platform, plan.order.size(), threads, kWholeReadBytes, [&](std::size_t t, Scratch& scratch) {
        for (std::uint32_t k = plan.order[t]; k != kNoName; k = plan.next[k]) {
            if (canceled() || read_first_of(list, k, examined[k], scratch))
                return;
        }
    });
}

// The runs of one size and key of two or more files, each file once: those
// read whole (groups already) and those compared by head and tail.
void split_alike(const CompactFileList& list, const std::vector<Examined>& examined, Runs& whole, Runs& partial)
{
    const ByKey by_key{list, examined};
    std::vector<std::uint32_t> members;
    for_each_size(list, [&](std::size_t i, std::size_t end) {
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
    });
}

// Stage 3: the whole contents of the files in `to_read`, largest first so
// that the threads finish together.
void read_whole(PlatformServices& platform, const CompactFileList& list, std::vector<Examined>& examined,
                std::vector<std::uint32_t> to_read, unsigned threads, const Canceled& canceled)
{
    std::sort(to_read.begin(), to_read.end(), [&](std::uint32_t a, std::uint32_t b) {
        return list[a].size != list[b].size ? list[a].size > list[b].size : a < b;
    });
    run_parallel(platform, to_read.size(), threads, kReadBytes, [&](std::size_t t, Scratch& scratch) {
        const CompactFileList::File& f = list[to_read[t]];
        Examined& e = examined[to_read[t]];
        e.ok = false;
        if (canceled())
            return;
        list.path(f, scratch.path);
        const FileInfo found = list.info(f);
        auto file = scratch.reader->open(scratch.path);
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

// Each run a group, its copies in path order, with what the listing said
// and the identity of the file each was read from (`identities`, one per
// member of the runs).
std::vector<DuplicateGroup> groups_of(const CompactFileList& list, Runs& runs,
                                      const std::vector<FileIdentity>& identities)
{
    std::vector<DuplicateGroup> groups;
    groups.reserve(runs.ends.size());
    runs.each([&](std::size_t begin, std::size_t end) {
        DuplicateGroup g;
        g.size = list[runs.members[begin]].size;
        g.files.reserve(end - begin);
        for (std::size_t k = begin; k < end; ++k) {
            const CompactFileList::File& f = list[runs.members[k]];
            DuplicateCopy copy{list.path(f), list.info(f)};
            copy.identity = identities[k];
            g.files.push_back(std::move(copy));
        }
        std::sort(g.files.begin(), g.files.end(),
                  [](const DuplicateCopy& a, const DuplicateCopy& b) { return a.path < b.path; });
        groups.push_back(std::move(g));
    });
    return groups;
}

}  // namespace

// One copy of each group is meant to stay, so a group of 3 files counts 2. An empty group would
// count -1; find() makes groups of at least two.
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

// Most reclaimable bytes first, ties by the first path, so that the order is repeatable. Every
// group must hold at least one file, as front() is read.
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
    // What the reading learnt is let go before the paths are put together,
    // but for the identity of each copy.
    std::vector<FileIdentity> identities(found.members.size());
    for (std::size_t k = 0; k < identities.size(); ++k)
        identities[k] = examined[found.members[k]].identity;
    std::vector<Examined>().swap(examined);
    partial = Runs{};
    // Only the copies of the groups are needed from here on: the list keeps
    // those alone, each at its place in the runs.
    list.keep_only(found.members);
    std::iota(found.members.begin(), found.members.end(), 0u);
    outcome.groups = groups_of(list, found, identities);
    sort_groups(outcome.groups);
    return outcome;
}

}  // namespace sorvane
