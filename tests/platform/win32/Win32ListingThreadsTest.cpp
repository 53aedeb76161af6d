// Listings made on threads that then end: the walks list folders on a pool
// of threads, and the window's scans and cleans each run on a thread of
// their own, so every listing's per-thread state must go with its thread.
#include "FixtureTree.h"
#include "Win32Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <windows.h>
#include <process.h>

using namespace sorvane;
using sorvane::testing::FixtureTree;

namespace {

struct Listing {
    Win32Platform* platform;
    std::string folder;
    std::atomic<int>* listed;
};

// A thread as the system starts it (QThread does the same), not std::thread.
unsigned __stdcall list_once(void* context)
{
    auto* job = static_cast<Listing*>(context);
    const auto entries = job->platform->list_directory(job->folder, true);
    if (entries.ok() && entries->size() == 3)
        ++*job->listed;
    return 0;
}

}  // namespace

TEST(Win32ListingThreads, ThreadsThatListAFolderEndCleanly)
{
    FixtureTree tree;
    tree.write_file("folder/a.txt", 10);
    tree.write_file("folder/b.txt", 20);
    tree.make_dir("folder/sub");
    Win32Platform platform;
    std::atomic<int> listed{0};
    Listing job{&platform, tree.windows_path("folder"), &listed};
    // Many rounds of threads that start, list once and end, while another
    // thread keeps taking and giving back memory: state of an ending thread
    // that is used after its release is then overwritten soon enough to break.
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            std::vector<void*> blocks;
            for (int i = 0; i < 64; ++i)
                blocks.push_back(std::malloc(24 + (i % 4) * 8));
            for (void* b : blocks)
                std::free(b);
        }
    });
    constexpr int kRounds = 200;
    constexpr int kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        HANDLE threads[kThreads];
        for (HANDLE& t : threads)
            t = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &list_once, &job, 0, nullptr));
        for (HANDLE t : threads) {
            ASSERT_NE(t, nullptr);
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
        }
        std::thread([&] { list_once(&job); }).join();
    }
    stop = true;
    churn.join();
    EXPECT_EQ(listed.load(), kRounds * (kThreads + 1));
}
