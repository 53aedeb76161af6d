#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

// Runs a hook whenever a folder is listed, and notes every listing. The
// walk lists on several threads: one listing is noted (and hooked) at a time.
class ListingPlatform : public FakePlatform {
public:
    std::function<void(const std::string&)> on_list;
    std::vector<std::string> listed;

    Result<std::vector<DirEntry>> list_directory(const std::string& path, bool with_details) override
    {
        {
            std::lock_guard<std::mutex> lock(listing_mutex_);
            listed.push_back(path);
            if (on_list)
                on_list(path);
        }
        return FakePlatform::list_directory(path, with_details);
    }

private:
    std::mutex listing_mutex_;
};

class EmptyFolderScanCancel : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.make_dir("C");
        platform.map_drive('C', tree.windows_path("C"));
        platform.set_home(std::string("C:\\Users\\me"));
        // Each group folder holds a file: only its empty folder counts.
        for (int i = 0; i < kGroups; ++i) {
            const std::string group = "C\\Users\\me\\full" + std::to_string(i);
            tree.make_dir(group + "\\empty");
            tree.write_file(group + "\\file");
        }
    }

    // Cancels the scan the moment the first folder whose path starts with
    // `prefix` is listed; returns how many folders were listed after that
    // moment and the scan's count.
    std::pair<std::size_t, std::int64_t> scan_cancelled_at(const std::string& prefix)
    {
        DiskCleaner cleaner(platform);
        std::size_t cancelled_after = 0;
        platform.on_list = [&](const std::string& p) {
            if (cancelled_after == 0 && p.compare(0, prefix.size(), prefix) == 0) {
                cleaner.cancel_scan();
                cancelled_after = platform.listed.size();
            }
        };
        const ScanResult result = cleaner.scan_empty_folders();
        EXPECT_TRUE(result.ok());
        EXPECT_NE(cancelled_after, 0u) << prefix << " was never listed";
        return {platform.listed.size() - cancelled_after, result.ok() ? result->count : -1};
    }

    static constexpr int kGroups = 40;
    FixtureTree tree;
    ListingPlatform platform;
};

}  // namespace

TEST_F(EmptyFolderScanCancel, ACancelStopsTheWalkAtOnce)
{
    const auto [listed_after, count] = scan_cancelled_at("C:\\Users\\me\\full");
    // At most what was already under way is finished: the rest of the home
    // (about eighty folders) is never read.
    EXPECT_LT(listed_after, 10u);
    EXPECT_LT(count, kGroups / 2);
}

// The scan itself never lowers the flag: a cancel that came before it (in
// a worker's run, between two categories) stops it before it reads a folder.
// Only reset_scan_cancel() forgets a cancel.
TEST_F(EmptyFolderScanCancel, ACancelHoldsUntilItIsReset)
{
    DiskCleaner cleaner(platform);
    cleaner.cancel_scan();
    EXPECT_TRUE(measured(cleaner.scan_empty_folders(), 0, 0));
    EXPECT_TRUE(platform.listed.empty());
    EXPECT_TRUE(cleaner.scan_canceled());
    cleaner.reset_scan_cancel();
    EXPECT_TRUE(measured(cleaner.scan_empty_folders(), kGroups, 0));
}
