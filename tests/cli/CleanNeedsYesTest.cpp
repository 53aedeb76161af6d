/*
 * Runs the command line program in-process on a fake platform with two drives and checks that
 * clean refuses to act without --yes. One tree and one recycle bin serve all the command lines in
 * turn, and both are checked after each run. The first command line that removes something is
 * therefore the first to fail, and the trace names it.
 */
#include "CliApp.h"
#include "FakePlatform.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;

// Without --yes a clean removes nothing, however the rest of the command line
// reads: output form, drive and keys change nothing about that.
TEST(CleanNeedsYes, WithoutYesNothingIsRemovedWhateverElseIsGiven)
{
    FixtureTree tree;
    FakePlatform fake;
    tree.make_dir("C/Users/me");
    tree.make_dir("D");
    fake.map_drive('C', tree.windows_path("C"));
    fake.map_drive('D', tree.windows_path("D"));
    fake.set_home(std::string("C:\\Users\\me"));
    fake.set_env("TEMP", std::string("D:\\Temp"));
    // Kept apart from the fake's own copy, so its size still tells what the bin held at the start.
    const std::vector<RecycleBinItem> bin{{"C:\\$Recycle.Bin\\a", 100}, {"D:\\$Recycle.Bin\\b", 200}};
    fake.recycle_bin_items = bin;
    const std::vector<std::string> files = {
        "C/Windows/Prefetch/A.pf",
        "C/Windows/Temp/t.tmp",
        "C/Users/me/Downloads/old.zip",
        "C/Users/me/AppData/Local/Google/Chrome/User Data/Default/Cache/data_0",
        "C/Users/me/AppData/Local/Microsoft/Windows/Explorer/thumbcache_1.db",
        "C/Windows/Logs/x.log",
        "D/Temp/d.tmp",
    };
    // The age is 90 days in seconds, 7776000.
    for (const std::string& f : files)
        tree.write_file(f, 1000, 90LL * 86400);  // old enough for every age rule

    const std::vector<std::vector<std::string>> command_lines = {
        {"clean", "prefetch"},
        {"clean", "--json", "prefetch"},
        {"clean", "--drive", "D:", "temp"},
        {"clean", "--json", "--drive", "D:", "temp"},
        {"clean", "temp", "--json", "--drive", "C:"},
        {"clean", "--json", "temp", "prefetch", "recycle_bin", "downloads", "thumbnails", "windows_logs",
         "browser_cache", "system_cache", "old_updates", "large_files", "duplicate_files", "empty_folders",
         "software_cache", "memory_dumps"},
        {"clean", "recycle_bin", "downloads", "browser_cache", "thumbnails", "windows_logs"},
    };
    // Copied on purpose, because the program name is put in front below.
    for (std::vector<std::string> args : command_lines) {
        std::string shown;
        for (const std::string& a : args)
            shown += a + " ";
        SCOPED_TRACE(shown);
        args.insert(args.begin(), "sorvane-cli");
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not grow or change from here
        // until run() returns.
        for (std::string& a : args)
            argv.push_back(a.data());
        // Ends the array as main() would receive it. The null is not counted: argc comes from
        // args.size().
        argv.push_back(nullptr);
        std::ostringstream out, err;
        CliApp app(fake, out, err);

        EXPECT_EQ(app.run(static_cast<int>(args.size()), argv.data()), 2);
        EXPECT_NE(err.str().find("--yes"), std::string::npos) << err.str();
        for (const std::string& f : files)
            EXPECT_TRUE(tree.exists(f)) << f;
        // Has to stop the test when the optional is empty, since the next line dereferences it.
        ASSERT_TRUE(fake.recycle_bin_items.has_value());
        EXPECT_EQ(fake.recycle_bin_items->size(), bin.size());
    }
}
