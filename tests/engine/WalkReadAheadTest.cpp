#include "WalkReadAhead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

using namespace sorvane;

namespace {

// A lister that makes up a listing per path, notes the thread that made it,
// and can hold the listing of one path until the test lets it go.
class ScriptedLister {
public:
    WalkReadAhead::Lister lister()
    {
        return [this](const std::string& path) -> WalkReadAhead::Listing {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                threads_[path] = std::this_thread::get_id();
                if (path == held_) {
                    held_started_ = true;
                    changed_.notify_all();
                    changed_.wait(lock, [&] { return released_; });
                }
            }
            if (path == "throws")
                throw std::runtime_error("listing blew up");
            DirectoryWalk::Directory dir;
            dir.path = path;
            dir.files.push_back(DirEntry{path + ".txt"});
            return dir;
        };
    }
    void hold(const std::string& path) { held_ = path; }
    void wait_until_held_started()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return held_started_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::thread::id thread_of(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_.at(path);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, std::thread::id> threads_;
    std::string held_;
    bool held_started_ = false;
    bool released_ = false;
};

}  // namespace

TEST(WalkReadAhead, EachTicketGetsItsOwnListing)
{
    ScriptedLister script;
    WalkReadAhead ahead(script.lister(), 2, 100, nullptr);
    std::vector<WalkReadAhead::Ticket> tickets;
    for (int i = 0; i < 50; ++i)
        tickets.push_back(ahead.announce({"d" + std::to_string(i)}).front());
    for (int i = 49; i >= 0; --i) {
        const auto listing = ahead.take(tickets[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(listing.ok());
        EXPECT_EQ(listing->path, "d" + std::to_string(i));
        ASSERT_EQ(listing->files.size(), 1u);
        EXPECT_EQ(listing->files[0].name, "d" + std::to_string(i) + ".txt");
    }
}

// With the cancel flag raised, a worker that finishes its listing starts no
// other: what is still announced is listed by the walk's own thread, if the
// walk still asks for it. (A worker decides what to do next in the same
// step in which it hands over its listing, so the order below is fixed.)
TEST(WalkReadAhead, AfterACancelWorkersStartNoListing)
{
    ScriptedLister script;
    script.hold("first");
    std::atomic<bool> cancel{false};
    WalkReadAhead ahead(script.lister(), 1, 100, &cancel);
    const auto first = ahead.announce({"first"}).front();
    script.wait_until_held_started();
    cancel.store(true);
    const auto second = ahead.announce({"second"}).front();
    const auto third = ahead.announce({"third"}).front();
    script.release();
    ASSERT_TRUE(ahead.take(first).ok());
    EXPECT_NE(script.thread_of("first"), std::this_thread::get_id());
    ASSERT_TRUE(ahead.take(third).ok());
    ASSERT_TRUE(ahead.take(second).ok());
    EXPECT_EQ(script.thread_of("third"), std::this_thread::get_id());
    EXPECT_EQ(script.thread_of("second"), std::this_thread::get_id());
}

TEST(WalkReadAhead, WhatAListerThrowsReachesTheWalk)
{
    ScriptedLister script;
    script.hold("throws");
    WalkReadAhead ahead(script.lister(), 1, 100, nullptr);
    const auto ticket = ahead.announce({"throws"}).front();
    script.wait_until_held_started();  // on the worker, not here
    script.release();
    EXPECT_THROW(ahead.take(ticket), std::runtime_error);
}
