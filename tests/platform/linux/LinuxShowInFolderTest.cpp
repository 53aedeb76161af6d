#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

using Arguments = std::vector<std::string>;

// A stand-in for the desktop's opener, first in PATH. Each start writes its
// argument count and arguments, each ended by a NUL, to a file of its own in
// `calls`; the file appears by a rename, so it is complete once it is there.
class FakeOpener {
public:
    explicit FakeOpener(FixtureTree& tree)
        : calls_(tree.native("opener-calls")),
          path_("PATH", tree.native("opener-bin").string() + ":" + std::getenv("PATH"))
    {
        tree.make_dir("opener-bin");
        tree.make_dir("opener-calls");
        const fs::path script = tree.native("opener-bin/xdg-open");
        std::ofstream(script) << "#!/bin/sh\n"
                              << "out='" << calls_.string() << "'\n"
                              << "printf '%s\\0' \"$#\" \"$@\" > \"$out/.$$\" && mv \"$out/.$$\" \"$out/$$\"\n";
        ::chmod(script.c_str(), 0755);
    }

    // The starts recorded so far, once there are at least `count` of them or
    // the time allowed for a start has passed. The start is detached, so its
    // record comes a little later than the call's return.
    std::vector<Arguments> wait_for(std::size_t count) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        std::vector<Arguments> calls = read();
        while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            calls = read();
        }
        return calls;
    }

    void forget() const
    {
        for (const auto& entry : fs::directory_iterator(calls_))
            fs::remove(entry.path());
    }

private:
    std::vector<Arguments> read() const
    {
        std::vector<Arguments> calls;
        for (const auto& entry : fs::directory_iterator(calls_)) {
            if (entry.path().filename().string()[0] == '.')
                continue;  // still being written
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Arguments fields;
            std::size_t pos = 0;
            while (pos < text.size()) {
                const std::size_t end = text.find('\0', pos);
                fields.push_back(text.substr(pos, end - pos));
                pos = end == std::string::npos ? text.size() : end + 1;
            }
            calls.push_back(fields);
        }
        return calls;
    }

    fs::path calls_;
    ScopedEnv path_;
};

}  // namespace

// The folder reaches the file manager as one argument, exactly as it is
// called: nothing splits, expands or runs any part of it, and a leading dash
// cannot turn it into an option because the path is absolute.
TEST(LinuxShowInFolder, TheFolderArrivesAsOneArgumentWhateverItIsCalled)
{
    FixtureTree tree;
    const FakeOpener opener(tree);
    tree.make_dir("c");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    struct Case {
        const char* item;    // Windows path on drive C
        const char* folder;  // the folder expected, relative to the drive's folder
    };
    const Case cases[] = {
        {"C:\\with space\\a file.txt", "with space"},
        {"C:\\quote's \"double\"\\item", "quote's \"double\""},
        {"C:\\$(touch pwned) `id`\\item", "$(touch pwned) `id`"},
        {"C:\\semi;colon & pipe|\\item", "semi;colon & pipe|"},
        {"C:\\-rf --help\\item", "-rf --help"},
        {"C:\\文件夹 Ünïcode\\文件.txt", "文件夹 Ünïcode"},
        {"C:\\deep\\er\\item", "deep/er"},
        {"C:\\deep\\er", "deep"},                  // a folder as the item: its parent opens
        {"C:\\deep\\gone.txt", "deep"},           // an item that is gone: its folder still opens
        {"C:\\deep\\\\er\\\\item\\", "deep/er"},  // doubled and trailing backslashes
        {"C:\\item.txt", ""},                     // an item at the root
        {"C:\\", ""},                             // the root: itself
        {"c:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string folder = c.folder;
        if (!folder.empty())
            tree.write_file("c/" + folder + "/item");
        const Status shown = p.show_in_folder(c.item);
        ASSERT_TRUE(shown.ok()) << shown.error().text();
        const auto calls = opener.wait_for(1);
        ASSERT_EQ(calls.size(), 1u);
        const std::string expected = folder.empty() ? tree.native("c").string() : tree.native("c/" + folder).string();
        EXPECT_EQ(calls[0], (Arguments{"1", expected}));
        opener.forget();
    }
    EXPECT_FALSE(fs::exists("pwned"));
}

// A path that cannot be shown is an error, and nothing is started for it.
TEST(LinuxShowInFolder, APathThatCannotBeShownStartsNothing)
{
    FixtureTree tree;
    const FakeOpener opener(tree);
    tree.write_file("c/Temp/item.txt");
    tree.write_file("c/file.txt");
    tree.make_dir("elsewhere");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    struct Case {
        const char* path;
        const char* error_path;  // the path the error names
        const char* message;
    };
    const Case cases[] = {
        {"Temp\\item.txt", "Temp\\item.txt", "not an absolute path on a drive"},
        {"C:Temp\\item.txt", "C:Temp\\item.txt", "not an absolute path on a drive"},
        {"\\Temp\\item.txt", "\\Temp\\item.txt", "not an absolute path on a drive"},
        {"", "", "not an absolute path on a drive"},
        {"C:\\Temp\\..\\..\\elsewhere\\x", "C:\\Temp\\..\\..\\elsewhere\\x", "not an absolute path on a drive"},
        {"C:\\Temp\\.\\item.txt", "C:\\Temp\\.\\item.txt", "not an absolute path on a drive"},
        {"Q:\\Temp\\item.txt", "Q:\\Temp\\item.txt", "path lies on no mapped drive"},
        {"C:\\Gone\\item.txt", "C:\\Gone", "the folder no longer exists"},
        {"C:\\Temp\\Gone\\item.txt", "C:\\Temp\\Gone", "the folder no longer exists"},
        {"C:\\file.txt\\item", "C:\\file.txt", "the folder no longer exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Status shown = p.show_in_folder(c.path);
        ASSERT_FALSE(shown.ok());
        EXPECT_EQ(shown.error().path, c.error_path);
        EXPECT_EQ(shown.error().message, c.message);
    }
    // A start that went out is recorded before a later one's is: once the
    // good call is on record, a start for any refused path would be too.
    ASSERT_TRUE(p.show_in_folder("C:\\Temp\\item.txt").ok());
    const auto calls = opener.wait_for(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Arguments{"1", tree.native("c/Temp").string()}));
}

// Opening a file with its application goes the same way: one argument.
TEST(LinuxShowInFolder, OpeningAFileStartsTheOpenerTheSameWay)
{
    FixtureTree tree;
    const FakeOpener opener(tree);
    tree.write_file("logs/clean $(id); log's.txt");
    LinuxPlatform p(DriveMap::parse("C=" + tree.native().string()));
    const std::string file = tree.native("logs/clean $(id); log's.txt").string();
    ASSERT_TRUE(p.open_with_default_app(file).ok());
    const auto calls = opener.wait_for(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (Arguments{"1", file}));
}

// Without an opener on the system both say so rather than pretend.
TEST(LinuxShowInFolder, AMissingOpenerIsAnError)
{
    FixtureTree tree;
    tree.write_file("c/Temp/item.txt");
    tree.make_dir("empty-bin");
    const ScopedEnv path("PATH", tree.native("empty-bin").string());
    LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
    const Status shown = p.show_in_folder("C:\\Temp\\item.txt");
    ASSERT_FALSE(shown.ok());
    EXPECT_EQ(shown.error().message.rfind("cannot start xdg-open", 0), 0u) << shown.error().message;
    const Status opened = p.open_with_default_app(tree.native("c/Temp/item.txt").string());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().message.rfind("cannot start xdg-open", 0), 0u) << opened.error().message;
}
