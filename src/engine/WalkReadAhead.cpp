#include "WalkReadAhead.h"

#include <utility>

namespace sorvane {

namespace {

std::size_t cost_of(const WalkReadAhead::Listing& listing)
{
    if (!listing)
        return 1;
    // Three subfolders, ten files and two others cost 16. The extra 1 makes an empty folder count
    // as well.
    return 1 + listing->subdirs.size() + listing->files.size() + listing->others.size();
}

}  // namespace

WalkReadAhead::WalkReadAhead(Lister lister, std::size_t workers, std::size_t budget, const std::atomic<bool>* cancel)
    : lister_(std::move(lister)), budget_(budget), cancel_(cancel)
{
    workers_.reserve(workers);
    try {
        for (std::size_t i = 0; i < workers; ++i)
            workers_.emplace_back([this] { work(); });
    } catch (...) {
        // No thread to be had: the walk's own thread lists what remains.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        // The threads already started must be joined, since destroying a joinable std::thread ends
        // the program.
        for (std::thread& t : workers_)
            t.join();
        workers_.clear();
    }
}

WalkReadAhead::~WalkReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    // A worker in the middle of a listing finishes it first, so this can wait that long.
    for (std::thread& t : workers_)
        t.join();
}

bool WalkReadAhead::stopped() const
{
    return stopping_ || (cancel_ && cancel_->load());
}

std::vector<WalkReadAhead::Ticket> WalkReadAhead::announce(std::vector<std::string> paths)
{
    std::vector<Ticket> tickets(paths.size());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Pushed in reverse because list_next takes from the back: for a, b the order of work is
        // a, then b, and paths announced later go before both.
        for (std::size_t i = paths.size(); i-- > 0;) {
            tickets[i] = std::make_shared<Node>();
            tickets[i]->path = std::move(paths[i]);
            todo_.push_back(tickets[i]);
        }
    }
    if (!tickets.empty())
        work_ready_.notify_all();
    return tickets;
}

// Meant for one walking thread, as awaited_ holds a single ticket. Take each ticket once: a Taken
// one never becomes Done again, so a second call would wait for ever.
WalkReadAhead::Listing WalkReadAhead::take(const Ticket& ticket)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (ticket->state == Node::State::Announced) {
            // Nobody has started it: list it here. It stays in the list of
            // work, where it is passed over.
            ticket->state = Node::State::Taken;
            lock.unlock();
            return lister_(ticket->path);
        }
        if (ticket->state == Node::State::Done)
            break;
        // A worker has it in hand: read the next one meanwhile.
        if (!list_next(lock))
            break;
    }
    awaited_ = ticket.get();
    listing_done_.wait(lock, [&] { return ticket->state == Node::State::Done; });
    awaited_ = nullptr;
    ticket->state = Node::State::Taken;
    const bool was_spent = held_ >= budget_;
    held_ -= ticket->cost;
    // Workers need waking only when the budget is crossed: with a budget of 100, going from 120 to
    // 90 wakes them, from 120 to 110 does not.
    const bool freed = was_spent && held_ < budget_;
    Listing listing = std::move(*ticket->listing);
    ticket->listing.reset();
    const std::exception_ptr failure = ticket->failure;
    lock.unlock();
    if (freed)
        work_ready_.notify_all();
    if (failure)
        std::rethrow_exception(failure);
    return listing;
}

bool WalkReadAhead::list_next(std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        // The budget is checked before a listing whose cost is not yet known, so held_ can end
        // above it.
        if (stopped() || held_ >= budget_ || todo_.empty())
            return false;
        Ticket node = std::move(todo_.back());
        todo_.pop_back();
        if (node->state != Node::State::Announced)
            continue;  // the walk listed it itself
        node->state = Node::State::Listing;
        lock.unlock();
        std::optional<Listing> listing;
        std::exception_ptr failure;
        try {
            listing.emplace(lister_(node->path));
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        node->cost = listing ? cost_of(*listing) : 1;
        // An exception must not escape a worker thread. It is kept for take to rethrow, and this
        // placeholder gives take something to move out.
        if (!listing)
            listing.emplace(Listing(SysError{}));
        node->listing = std::move(listing);
        node->failure = failure;
        node->state = Node::State::Done;
        held_ += node->cost;
        if (awaited_ == node.get())
            listing_done_.notify_one();  // only the walk waits, and only for this one
        return true;
    }
}

void WalkReadAhead::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A spent budget puts the workers to sleep even with work left; take wakes them once there
        // is room.
        work_ready_.wait(lock, [&] { return stopped() || (!todo_.empty() && held_ < budget_); });
        if (stopped())
            return;
        list_next(lock);
    }
}

}  // namespace sorvane
