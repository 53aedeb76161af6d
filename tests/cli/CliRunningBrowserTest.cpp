/*
 * Checks that cleaning the browser cache leaves a running browser's cache alone and says so, in
 * JSON and in text. The fixture gives Chrome and Edge one cache file each and reports chrome.exe
 * as running; each test then runs a clean in process and compares the report with what is left in
 * the tree. The differing sizes, 1 MiB and 2 MiB, show whose cache was counted.
 */
#include "CliApp.h"
#include "CliRun.h"
#include "FakePlatform.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using nlohmann::json;

namespace {

const std::string kChrome = "C/Users/me/AppData/Local/Google/Chrome/User Data/Default/Cache";
const std::string kEdge = "C/Users/me/AppData/Local/Microsoft/Edge/User Data/Default/Cache";

class CliRunningBrowser : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.make_dir("C");
        fake.map_drive('C', tree.windows_path("C"));
        fake.set_home(std::string("C:\\Users\\me"));
        fake.recycle_bin_items = std::vector<RecycleBinItem>{};
        tree.write_file(kChrome + "/data_0", 1048576);
        tree.write_file(kEdge + "/data_1", 2 * 1048576);
        fake.running = {"chrome.exe"};
    }

    FixtureTree tree;
    FakePlatform fake;
};

}  // namespace

TEST_F(CliRunningBrowser, TheJsonRecordNamesTheSkippedBrowser)
{
    const CliRun r = run_cli(fake, {"clean", "--json", "--yes", "browser_cache", "prefetch"});
    // A skipped browser is no failure, so the exit stays 0.
    ASSERT_EQ(r.status, 0);
    const json j = json::parse(r.out);
    const json& browser = j["categories"][1];  // in table order, after prefetch
    EXPECT_EQ(browser["key"], "browser_cache");
    EXPECT_EQ(browser["skipped"], json::array({"Chrome"}));
    EXPECT_EQ(browser["cleaned_count"], 1);
    EXPECT_EQ(browser["cleaned_mb"], 2.0);
    // The list is present even when nothing was skipped, so readers need no test for a missing
    // key.
    EXPECT_EQ(j["categories"][0]["skipped"], json::array());
    EXPECT_TRUE(tree.exists(kChrome + "/data_0"));
    // Edge's Cache folder itself goes, not just the file in it.
    EXPECT_FALSE(tree.exists(kEdge));
}

TEST_F(CliRunningBrowser, TheTextOutputSaysWhyACacheStayed)
{
    const CliRun r = run_cli(fake, {"clean", "--yes", "browser_cache"});
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("removed 1 files, 2.00 MB, 0 failed  [on C:\\]\n    skipped Chrome: it is running; close it to clean its cache\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(tree.exists(kChrome + "/data_0"));
}
