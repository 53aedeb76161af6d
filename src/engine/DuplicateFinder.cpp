#include "DuplicateFinder.h"

#include "ContentHash.h"
#include "DirectoryWalk.h"
#include "FileTimes.h"
#include "ReadableFile.h"
#include "WindowsPath.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <set>
#include <thread>

namespace sorvane {

namespace {

// Head and tail read by the second stage; files up to twice this size are
// read whole there and need no third stage.
constexpr std::size_t kEdgeBytes = 4096;
constexpr std::size_t kReadBytes = DuplicateFinder::kReadBytes;
constexpr unsigned kMaxThreads = 4;

struct Candidate {
    std::string path;
    FileInfo listed;
    FileIdentity identity;
    ContentDigest key;
    bool whole = false;  // key covers the whole contents
    bool ok = false;     // still a candidate after the last stage that read it
};

FileInfo listed_info(const DirEntry& entry)
{
    FileInfo info;
    info.type = entry.type;
    info.size = entry.size;
    info.mtime = entry.mtime;
    info.read_only = entry.read_only;
    return info;
}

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

// Runs `work(i, buffer)` for i in [0, n) on up to `threads` threads, each
// with a buffer of its own. Results go to slots indexed by i, so that the
// outcome never depends on timing. What a call throws ends the run: no
// thread takes another item, every thread is joined, and the first
// exception is thrown again here, on the caller's thread.
void run_parallel(std::size_t n, unsigned threads, std::size_t buffer_size,
                  const std::function<void(std::size_t, std::vector<char>&)>& work)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    const auto worker = [&] {
        try {
            std::vector<char> buffer(buffer_size);
            for (std::size_t i = next++; i < n && !failed.load(); i = next++)
                work(i, buffer);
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
    const auto canceled = [this] { return canceled_ && canceled_(); };
    Outcome outcome;

    // Stage 1: the listing, read ahead on the machine's threads like every
    // measuring walk. Only sizes that occur twice go on.
    std::vector<Candidate> listed;
    DirectoryWalk walk(platform_, true, DirectoryWalk::hardware_threads());
    for (const std::string& root : roots) {
        const auto info = platform_.file_info(root);
        if (!info || info->type != EntryType::Directory)
            continue;
        walk.top_down(root, [&](DirectoryWalk::Directory& dir) {
            if (canceled())
                return false;
            dir.subdirs.erase(std::remove_if(dir.subdirs.begin(), dir.subdirs.end(),
                                             [&](const DirEntry& d) { return excluded(dir.path, d.name); }),
                              dir.subdirs.end());
            for (const DirEntry& file : dir.files) {
                // Reading a placeholder would download it: it is no candidate.
                if (!file.stat_ok || file.size < options_.min_size || file.content_remote)
                    continue;
                Candidate c;
                c.path = WindowsPath::join(dir.path, file.name);
                c.listed = listed_info(file);
                listed.push_back(std::move(c));
            }
            return true;
        });
    }
    if (canceled()) {
        outcome.canceled = true;
        return outcome;
    }
    std::sort(listed.begin(), listed.end(), [](const Candidate& a, const Candidate& b) {
        return a.listed.size != b.listed.size ? a.listed.size < b.listed.size : a.path < b.path;
    });
    // Overlapping roots list a file twice under one name.
    listed.erase(std::unique(listed.begin(), listed.end(),
                             [](const Candidate& a, const Candidate& b) { return a.path == b.path; }),
                 listed.end());
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < listed.size();) {
        std::size_t end = i + 1;
        while (end < listed.size() && listed[end].listed.size == listed[i].listed.size)
            ++end;
        if (end - i >= 2)
            std::move(listed.begin() + static_cast<std::ptrdiff_t>(i), listed.begin() + static_cast<std::ptrdiff_t>(end),
                      std::back_inserter(candidates));
        i = end;
    }
    if (options_.progress)
        options_.progress(Progress{Progress::Stage::Listed, listed.size(), candidates.size()});
    listed.clear();
    listed.shrink_to_fit();

    const unsigned threads = thread_count(options_.threads);

    // Stage 2: identity and a hash of head and tail (the whole of a small file).
    run_parallel(candidates.size(), threads, 2 * kEdgeBytes, [&](std::size_t i, std::vector<char>& buffer) {
        Candidate& c = candidates[i];
        if (canceled())
            return;
        auto file = platform_.open_for_reading(c.path);
        if (!file || !unchanged(c.listed, (*file)->info()))
            return;
        c.identity = (*file)->identity();
        const std::uint64_t size = c.listed.size;
        ContentHasher hasher;
        if (size <= 2 * kEdgeBytes) {
            if (!read_exactly(**file, 0, buffer.data(), static_cast<std::size_t>(size)))
                return;
            hasher.update(buffer.data(), static_cast<std::size_t>(size));
            c.whole = true;
        } else {
            if (!read_exactly(**file, 0, buffer.data(), kEdgeBytes) ||
                !read_exactly(**file, size - kEdgeBytes, buffer.data() + kEdgeBytes, kEdgeBytes))
                return;
            hasher.update(buffer.data(), 2 * kEdgeBytes);
        }
        if (!unchanged(c.listed, (*file)->info()))
            return;
        c.key = hasher.digest();
        c.ok = true;
    });
    if (canceled()) {
        outcome.canceled = true;
        return outcome;
    }

    // Each run of equal size and key with two or more distinct files goes on;
    // of several names of one file the first in path order stays.
    std::vector<std::vector<std::size_t>> alike;
    for (std::size_t i = 0; i < candidates.size();) {
        std::size_t end = i + 1;
        while (end < candidates.size() && candidates[end].listed.size == candidates[i].listed.size)
            ++end;
        std::vector<std::size_t> members;  // path order within one size
        std::set<FileIdentity> seen;
        for (std::size_t k = i; k < end; ++k) {
            if (candidates[k].ok && seen.insert(candidates[k].identity).second)
                members.push_back(k);
        }
        std::stable_sort(members.begin(), members.end(),
                         [&](std::size_t a, std::size_t b) { return candidates[a].key < candidates[b].key; });
        for (std::size_t m = 0; m < members.size();) {
            std::size_t m_end = m + 1;
            while (m_end < members.size() && candidates[members[m_end]].key == candidates[members[m]].key)
                ++m_end;
            if (m_end - m >= 2)
                alike.emplace_back(members.begin() + static_cast<std::ptrdiff_t>(m),
                                   members.begin() + static_cast<std::ptrdiff_t>(m_end));
            m = m_end;
        }
        i = end;
    }

    // Stage 3: the whole contents of files whose head and tail agree. Largest
    // first, so that the threads finish together.
    std::vector<std::size_t> to_read;
    for (const auto& group : alike) {
        if (!candidates[group.front()].whole)
            to_read.insert(to_read.end(), group.begin(), group.end());
    }
    std::sort(to_read.begin(), to_read.end(), [&](std::size_t a, std::size_t b) {
        return candidates[a].listed.size != candidates[b].listed.size
                   ? candidates[a].listed.size > candidates[b].listed.size
                   : a < b;
    });
    if (options_.progress && !to_read.empty())
        options_.progress(Progress{Progress::Stage::EdgesCompared, 0, to_read.size()});
    run_parallel(to_read.size(), threads, kReadBytes, [&](std::size_t t, std::vector<char>& buffer) {
        Candidate& c = candidates[to_read[t]];
        c.ok = false;
        if (canceled())
            return;
        auto file = platform_.open_for_reading(c.path);
        if (!file || !unchanged(c.listed, (*file)->info()) || !((*file)->identity() == c.identity))
            return;
        ContentHasher hasher;
        const std::uint64_t size = c.listed.size;
        for (std::uint64_t offset = 0; offset < size;) {
            if (canceled())
                return;
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadBytes, size - offset));
            if (!read_exactly(**file, offset, buffer.data(), want))
                return;
            hasher.update(buffer.data(), want);
            offset += want;
        }
        if (!unchanged(c.listed, (*file)->info()))
            return;
        c.key = hasher.digest();
        c.ok = true;
    });
    if (canceled()) {
        outcome.canceled = true;
        return outcome;
    }

    for (auto& group : alike) {
        // Members are in path order; a stable sort by the full key keeps it.
        group.erase(std::remove_if(group.begin(), group.end(), [&](std::size_t k) { return !candidates[k].ok; }),
                    group.end());
        std::stable_sort(group.begin(), group.end(),
                         [&](std::size_t a, std::size_t b) { return candidates[a].key < candidates[b].key; });
        for (std::size_t m = 0; m < group.size();) {
            std::size_t m_end = m + 1;
            while (m_end < group.size() && candidates[group[m_end]].key == candidates[group[m]].key)
                ++m_end;
            if (m_end - m >= 2) {
                DuplicateGroup g;
                g.size = candidates[group[m]].listed.size;
                for (std::size_t k = m; k < m_end; ++k) {
                    Candidate& c = candidates[group[k]];
                    g.files.push_back(DuplicateCopy{std::move(c.path), c.listed});
                }
                std::sort(g.files.begin(), g.files.end(),
                          [](const DuplicateCopy& a, const DuplicateCopy& b) { return a.path < b.path; });
                outcome.groups.push_back(std::move(g));
            }
            m = m_end;
        }
    }
    sort_groups(outcome.groups);
    return outcome;
}

}  // namespace sorvane
