/*
 * Checks that a DirectoryWalk on several threads gives the same result as on one, both in what the
 * visitor sees and in which folders are read. Each test builds a folder tree, walks it and looks
 * at the visits or the listings. RecordingPlatform sits beneath the walk and logs each listing, so
 * it also reveals a read for a folder that no visit reports. The last two tests stop a walk early,
 * by a cancel flag or by the visitor's answer, and bound what may still happen afterwards.
 */
#include "DirectoryWalk.h"
#include "FakePlatform.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureDrive;

namespace {

// Remembers every folder it was asked to list, from whichever thread, and
// lets a test act when a given folder is listed.
class RecordingPlatform : public FakePlatform {
public:
    // Set this before the walk starts: the listing threads read it without the lock.
    std::function<void(const std::string&)> on_list;

    // Can run on several threads at once. The path is logged before the listing is attempted, so a
    // folder that fails to list is still on record.
    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            listed_.push_back(path);
        }
        // Runs outside the lock, so a callback may itself ask for listed(). Callbacks can
        // therefore overlap and must guard their own state.
        if (on_list)
            on_list(path);
        return FakePlatform::list_directory(path, with_details);
    }

    std::vector<std::string> listed_in_order() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return listed_;
    }
    std::vector<std::string> listed() const
    {
        // Takes no lock here because listed_in_order() does, and the mutex is not recursive.
        // Sorting takes thread timing out of the log, yet a folder listed twice still appears
        // twice.
        auto out = listed_in_order();
        std::sort(out.begin(), out.end());
        return out;
    }
    void forget()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listed_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> listed_;
};

// Everything a visitor can see of one directory, sizes and times included.
std::string describe(const DirectoryWalk::Directory& dir)
{
    std::string out = dir.path + " |";
    const auto add = [&out](const char* kind, const std::vector<DirEntry>& entries) {
        out += std::string(" ") + kind + ":";
        for (const DirEntry& e : entries) {
            out += " " + e.name + "/" + std::to_string(static_cast<int>(e.type)) + "/" +
                   (e.stat_ok ? std::to_string(e.size) + "@" + std::to_string(e.mtime.seconds) + "." + std::to_string(e.mtime.nanoseconds) : "-");
        }
    };
    add("d", dir.subdirs);
    add("f", dir.files);
    add("o", dir.others);
    return out;
}

enum class Order { TopDown, BottomUp };

// The visits of one walk, in order. Top-down, the visitor prunes every
// subfolder named "pruned".
std::vector<std::string> walk(PlatformServices& platform, Order order, std::size_t threads, const std::string& root)
{
    DirectoryWalk w(platform, true, threads);
    std::vector<std::string> visits;
    const DirectoryWalk::Visitor visit = [&](DirectoryWalk::Directory& dir) {
        // Described before the erase below, so the parent's text still names the pruned folder.
        // The vector has no lock, so this relies on visitor calls never overlapping, whatever the
        // thread count.
        visits.push_back(describe(dir));
        dir.subdirs.erase(std::remove_if(dir.subdirs.begin(), dir.subdirs.end(),
                                         [](const DirEntry& e) { return e.name == "pruned"; }),
                          dir.subdirs.end());
        return true;
    };
    if (order == Order::TopDown)
        w.top_down(root, visit);
    else
        w.bottom_up(root, visit);
    return visits;
}

struct Shape {
    const char* name;
    std::function<void(FixtureDrive&)> build;
};

void build_links(FixtureDrive& d)
{
    d.file("C:\\outside\\precious.bin", 4096);
    d.file("C:\\outside\\deeper\\also.bin", 10);
    d.file("C:\\root\\a\\x.txt", 3);
    d.file("C:\\root\\b\\y.txt", 5);
    // The two links share one target but sit at different depths, so the walks must agree on links
    // in both places. The target is written as a path within the fixture tree, hence no colon
    // after the drive letter.
    d.dir_link("C:\\root\\a\\to-outside", "C\\outside");
    d.dir_link("C:\\root\\b\\c\\to-outside", "C\\outside");
    d.file("C:\\root\\pruned\\hidden.txt", 7);
}

void build_unlistable(FixtureDrive& d)
{
    for (const char* sub : {"a", "b", "c", "b\\inner", "b\\inner\\deepest", "c\\z"})
        d.file(std::string("C:\\root\\") + sub + "\\f.txt", 11);
    // An unlistable folder with more folders below it, and next an unlistable leaf: the walks must
    // agree on both.
    d.fake.unlistable.insert("C:\\root\\b");
    d.fake.unlistable.insert("C:\\root\\c\\z");
    d.fake.unlistable.insert("C:\\root\\a\\f.txt");  // a file: never listed, so no effect
}

void build_deep(FixtureDrive& d)
{
    std::string path = "C:\\root";
    // A single chain gives extra threads little to do side by side. Levels 0, 7, 14, 21, 28 and 35
    // add an empty sibling, and level 30 adds a folder to prune next to the rest of the chain.
    for (int level = 0; level < 40; ++level) {
        path += "\\l" + std::to_string(level);
        d.file(path + "\\f" + std::to_string(level) + ".txt", static_cast<std::uint64_t>(level) + 1);
        if (level % 7 == 0)
            d.dir(path + "\\side");
        if (level == 30)
            d.file(path + "\\pruned\\below.txt", 3);
    }
}

void build_wide(FixtureDrive& d)
{
    for (int i = 0; i < 150; ++i) {
        const std::string folder = "C:\\root\\w" + std::to_string(i);
        if (i % 5 == 0) {
            d.dir(folder);  // empty
            continue;
        }
        // The file count cycles from 1 to 4 and the sizes come from both numbers: w9 gets two
        // files of 90 and 91 bytes, plus sub\g of 9 bytes. Multiples of 15 have no sub, because
        // the empty case above comes first.
        for (int f = 0; f < i % 4 + 1; ++f)
            d.file(folder + "\\f" + std::to_string(f), static_cast<std::uint64_t>(i * 10 + f));
        if (i % 3 == 0)
            d.file(folder + "\\sub\\g", static_cast<std::uint64_t>(i));
    }
    d.file("C:\\root\\w7\\pruned\\x", 1);
}

const Shape kShapes[] = {
    {"links", build_links},
    {"unlistable", build_unlistable},
    {"deep", build_deep},
    {"wide", build_wide},
};

}  // namespace

TEST(ParallelWalk, VisitsWhatTheOneThreadWalkVisitsInTheSameOrder)
{
    for (const Shape& shape : kShapes) {
        FixtureDrive d;
        shape.build(d);
        RecordingPlatform platform;
        platform.map_drive('C', d.tree.windows_path("C"));
        // The recording platform is separate from the fixture's own fake, so it needs both the
        // drive mapping and the list of unlistable folders.
        platform.unlistable = d.fake.unlistable;
        for (Order order : {Order::TopDown, Order::BottomUp}) {
            platform.forget();
            const auto serial = walk(platform, order, 1, "C:\\root");
            const auto serial_listed = platform.listed();
            // Guards against a hollow pass, in which two walks that visit nothing compare equal.
            ASSERT_GE(serial.size(), 3u) << shape.name;
            for (std::size_t threads : {2u, 3u, 8u}) {
                platform.forget();
                // Visits are compared in order, listings only as a sorted log, since threads may
                // list folders in any sequence.
                EXPECT_EQ(walk(platform, order, threads, "C:\\root"), serial)
                    << shape.name << (order == Order::TopDown ? " top-down, " : " bottom-up, ") << threads;
                // Nothing is read that the one-thread walk does not read: a
                // pruned folder is never listed, not even ahead of time.
                EXPECT_EQ(platform.listed(), serial_listed) << shape.name << " " << threads;
            }
        }
    }
}

TEST(ParallelWalk, PrunedFoldersAreNeverListed)
{
    FixtureDrive d;
    build_wide(d);
    d.file("C:\\root\\pruned\\Windows\\System32\\big.dll", 100);
    RecordingPlatform platform;
    platform.map_drive('C', d.tree.windows_path("C"));
    walk(platform, Order::TopDown, 2, "C:\\root");
    const auto listed = platform.listed();
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                            [](const std::string& p) { return p.find("pruned") != std::string::npos; }),
              0);
    // Shows that the log really holds what lies below the wide folders, so the zero above means
    // something. w3 has a sub because 3 is divisible by 3 but not by 5.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "C:\\root\\w3\\sub"), 1);
}

// The cancel flag raised while a folder in the middle of the tree is listed
// (on whichever thread lists it): the walk ends at once, each thread
// starting at most one more listing, and no folder is visited after the
// visit that may be under way.
TEST(ParallelWalk, ACancelInTheMiddleEndsTheWalk)
{
    FixtureDrive d;
    build_wide(d);
    for (Order order : {Order::TopDown, Order::BottomUp}) {
        RecordingPlatform whole;
        whole.map_drive('C', d.tree.windows_path("C"));
        walk(whole, order, 1, "C:\\root");
        const auto all = whole.listed_in_order();
        ASSERT_GT(all.size(), 150u);
        // Taken from the unsorted log, as the middle must be halfway through the actual listing
        // order. Outside the pruned folder the tree has 191 folders: the root, 150 below it and 40
        // named sub.
        const std::string middle = all[all.size() / 2];
        for (std::size_t threads : {1u, 2u, 4u}) {
            RecordingPlatform platform;
            platform.map_drive('C', d.tree.windows_path("C"));
            std::atomic<bool> cancel{false};
            std::atomic<int> listed_after{0};
            platform.on_list = [&](const std::string& path) {
                // The listing that raises the flag is not counted, only those that begin once it
                // is up. The counter is atomic because this callback runs on the listing threads.
                if (cancel.load())
                    ++listed_after;
                else if (path == middle)
                    cancel.store(true);
            };
            DirectoryWalk w(platform, false, threads);
            w.set_cancel_flag(&cancel);
            int visits = 0;
            int visits_after = 0;
            const DirectoryWalk::Visitor visit = [&](DirectoryWalk::Directory&) {
                ++visits;
                if (cancel.load())
                    ++visits_after;
                return true;
            };
            if (order == Order::TopDown)
                w.top_down("C:\\root", visit);
            else
                w.bottom_up("C:\\root", visit);
            const std::string what = (order == Order::TopDown ? "top-down, " : "bottom-up, ") + std::to_string(threads);
            // Proves that the walk reached the chosen folder; without this, the upper bounds below
            // could hold for a walk that was never cancelled.
            EXPECT_TRUE(cancel.load()) << what;
            EXPECT_LE(visits_after, 1) << what;
            if (threads == 1)
                EXPECT_GT(visits, 0) << what;  // in the middle (with read-ahead, perhaps before any visit)
            // With 4 threads at most 5 later listings are accepted, far fewer than the half of the
            // tree still unread.
            EXPECT_LE(listed_after.load(), static_cast<int>(threads) + 1) << what;
        }
    }
}

// A visitor that says stop (a scan's own cancel) ends the parallel walk at
// once, as it ends the one-thread walk.
TEST(ParallelWalk, AVisitorThatSaysStopEndsTheWalk)
{
    FixtureDrive d;
    build_wide(d);
    for (Order order : {Order::TopDown, Order::BottomUp}) {
        for (std::size_t threads : {1u, 2u}) {
            DirectoryWalk w(d.fake, false, threads);
            std::vector<std::string> seen;
            const DirectoryWalk::Visitor visit = [&](DirectoryWalk::Directory& dir) {
                seen.push_back(dir.path);
                // The fifth call is recorded first and then answers false, so exactly five entries
                // mean that no call followed the refusal.
                return seen.size() < 5;
            };
            if (order == Order::TopDown)
                w.top_down("C:\\root", visit);
            else
                w.bottom_up("C:\\root", visit);
            EXPECT_EQ(seen.size(), 5u) << threads;
        }
    }
}
