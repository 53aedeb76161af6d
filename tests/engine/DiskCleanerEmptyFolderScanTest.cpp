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
        for (char letter : {'C', 'D'}) {
            const std::string drive(1, letter);
            tree.make_dir(drive);
            platform.map_drive(letter, tree.windows_path(drive));
            for (int i = 0; i < kPerDrive; ++i)
                tree.make_dir(drive + "\\full" + std::to_string(i) + "\\empty");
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

    bool listed_on(char letter) const
    {
        for (const std::string& p : platform.listed) {
            if (p[0] == letter)
                return true;
        }
        return false;
    }

    static constexpr int kPerDrive = 20;
    FixtureTree tree;
    ListingPlatform platform;
};

}  // namespace

TEST_F(EmptyFolderScanCancel, ACancelInsideTheFirstDriveStopsAtOnceAndSkipsTheOthers)
{
    const auto [listed_after, count] = scan_cancelled_at("C:\\full");
    // At most what was already under way is finished: the rest of the drive
    // (about forty folders) and the next drive are never read.
    EXPECT_LT(listed_after, 10u);
    EXPECT_FALSE(listed_on('D'));
    EXPECT_LT(count, kPerDrive / 2);
}

TEST_F(EmptyFolderScanCancel, ACancelInALaterDriveKeepsWhatEarlierDrivesCounted)
{
    const auto [listed_after, count] = scan_cancelled_at("D:\\full");
    EXPECT_LT(listed_after, 10u);
    EXPECT_GE(count, kPerDrive);
    EXPECT_LT(count, kPerDrive + kPerDrive / 2);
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
    EXPECT_TRUE(measured(cleaner.scan_empty_folders(), 2 * kPerDrive, 0));
}
