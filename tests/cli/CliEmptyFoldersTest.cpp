#include "CliRun.h"
#include "FakePlatform.h"
#include "FixtureTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace sorvane;
using namespace sorvane::testing;
using nlohmann::json;

namespace {

// A folder held open by a program while the temporary files are cleaned: it
// cannot go then, and is free again by the time the empty folders follow.
class HeldOncePlatform : public FakePlatform {
public:
    std::string held;
    bool released = false;

    Status remove_directory(const std::string& path) override
    {
        if (path == held && !released) {
            released = true;
            return permission_denied_error(path);
        }
        return FakePlatform::remove_directory(path);
    }
};

}  // namespace

TEST(CliEmptyFolders, AFolderEmptiedByTheSameCleanIsNeverTaken)
{
    FixtureTree tree;
    HeldOncePlatform fake;
    tree.make_dir("C");
    fake.map_drive('C', tree.windows_path("C"));
    fake.set_home(std::string("C:\\Users\\me"));
    tree.make_dir("program");
    fake.program_folder = tree.native("program").u8string();
    fake.set_env("TEMP", std::string("C:\\Users\\me\\scratch"));
    tree.write_file("C/Users/me/scratch/job/data.tmp", 10);
    tree.make_dir("C/Users/me/Projects/old");
    fake.held = "C:\\Users\\me\\scratch\\job";

    const CliRun r = run_cli(fake, {"clean", "--yes", "--json", "temp", "empty_folders"});
    const json j = json::parse(r.out);
    ASSERT_EQ(j["categories"].size(), 2u) << r.out;
    EXPECT_EQ(j["categories"][0]["key"], "temp");
    EXPECT_EQ(j["categories"][0]["cleaned_count"], 1);
    EXPECT_FALSE(tree.exists("C/Users/me/scratch/job/data.tmp"));
    EXPECT_TRUE(fake.released);
    // Empty now, but it held a file when the clean began.
    EXPECT_EQ(j["categories"][1]["key"], "empty_folders");
    EXPECT_EQ(j["categories"][1]["cleaned_count"], 2);
    EXPECT_TRUE(tree.exists("C/Users/me/scratch/job"));
    EXPECT_FALSE(tree.exists("C/Users/me/Projects"));
}
