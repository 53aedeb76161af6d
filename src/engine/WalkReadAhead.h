#pragma once

#include "DirectoryWalk.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sorvane {

// Lists directories for a walk on a few worker threads, ahead of the thread
// that visits them. The walk announces each directory as soon as it knows it
// will enter it (never earlier: a pruned folder is never read) and then takes
// the listings one by one in its own order; the workers pick the announced
// directory that will be needed soonest. Visitors therefore keep running on
// the walk's thread in the one-thread order. A walk whose next listing is
// still in a worker's hands lists the one after it meanwhile, rather than
// sleep: the walk's thread is one of the readers.
//
// Memory: listings that are done but not yet taken are held up to a budget
// of entries (each directory counting one more than its entries); a worker
// does not start another listing while the budget is spent. So the read-ahead
// holds at most `budget` entries plus the one listing each worker has in hand.
class WalkReadAhead {
public:
    using Listing = Result<DirectoryWalk::Directory>;
    using Lister = std::function<Listing(const std::string& path)>;

    struct Node;
    using Ticket = std::shared_ptr<Node>;

    // `cancel` (may be null): once raised, no listing is started any more.
    WalkReadAhead(Lister lister, std::size_t workers, std::size_t budget, const std::atomic<bool>* cancel);
    // Stops the workers; each finishes the listing in its hands first.
    ~WalkReadAhead();
    WalkReadAhead(const WalkReadAhead&) = delete;
    WalkReadAhead& operator=(const WalkReadAhead&) = delete;

    // The walk will take these directories, the first soonest; of the
    // announced directories not yet started, those announced last are listed
    // first. The tickets come in the order of `paths`.
    std::vector<Ticket> announce(std::vector<std::string> paths);
    // The listing of an announced directory: waits for the worker that has it
    // in hand, or lists it here when no worker has started it. Each ticket is
    // taken at most once.
    Listing take(const Ticket& ticket);

private:
    void work();
    bool stopped() const;
    // Lists the announced directory needed soonest, if any may be started;
    // called and returns with the lock held.
    bool list_next(std::unique_lock<std::mutex>& lock);

    Lister lister_;
    std::size_t budget_;
    const std::atomic<bool>* cancel_;

    std::mutex mutex_;
    std::condition_variable work_ready_;   // for workers: something to list, budget freed, stop
    std::condition_variable listing_done_; // for the walk: a listing is done
    std::vector<Ticket> todo_;             // announced, soonest needed last
    std::size_t held_ = 0;                 // cost of listings done and not yet taken
    const Node* awaited_ = nullptr;        // the listing the walk waits for, if any
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

struct WalkReadAhead::Node {
    enum class State { Announced, Listing, Done, Taken };
    std::string path;
    State state = State::Announced;
    std::optional<Listing> listing;
    std::exception_ptr failure;  // what the lister threw, handed to the walk
    std::size_t cost = 0;
};

}  // namespace sorvane
