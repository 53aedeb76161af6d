#include "DiskCleaner.h"
#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "LinuxTrashInfo.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace sorvane;
using sorvane::testing::FixtureTree;
namespace fs = std::filesystem;

namespace {

const std::string kUid = std::to_string(::getuid());

// Drive C and D on folders of the tree; the home trash inside C's home, so
// that a path relative to the data folder has a Windows name too.
struct BinFixture {
    FixtureTree tree;
    std::string c = tree.native("c").string();
    std::string d = tree.native("d").string();
    std::string home_bin = "c/Users/me/.local/share/Trash";
    std::string d_bin = "d/.Trash-" + kUid;
    ScopedDataHome data_home{tree.native("c/Users/me/.local/share")};
    LinuxPlatform platform{DriveMap::parse("C=" + c + ";D=" + d)};

    BinFixture()
    {
        tree.make_dir("c/Users/me");
        tree.make_dir("d");
    }

    // `info`: the .trashinfo's text; nullopt leaves the item without one.
    void put(const std::string& bin, const std::string& name, const std::optional<std::string>& info)
    {
        tree.write_file(bin + "/files/" + name, 10);
        tree.make_dir(bin + "/info");
        if (info)
            std::ofstream(tree.native(bin + "/info/" + name + ".trashinfo"), std::ios::binary) << *info;
    }

    // The original names the listing gives, by the item's name in files/.
    std::map<std::string, std::optional<std::string>> originals()
    {
        std::map<std::string, std::optional<std::string>> out;
        const auto listing = platform.list_recycle_bin();
        EXPECT_TRUE(listing.ok());
        if (!listing.ok())
            return out;
        for (const RecycleBinItem& item : listing->items)
            out[item.path.substr(item.path.find_last_of('\\') + 1)] = item.original_path;
        return out;
    }
};

std::string info_text(const std::string& path_value)
{
    return "[Trash Info]\nPath=" + path_value + "\nDeletionDate=2026-12-01T10:00:00\n";
}

}  // namespace

// Each item of the bin carries where it was before it was deleted, in
// Windows form, when its .trashinfo says so and that place lies on a drive;
// anything else leaves it without one and never fails the listing.
TEST(LinuxTrashInfo, OriginalNamesComeFromTheTrashInfoOfEachItem)
{
    BinFixture f;
    struct Case {
        const char* label;
        bool drive_bin;  // in D's .Trash-<uid> rather than the home trash
        std::optional<std::string> info;
        std::optional<std::string> expected;
    };
    const std::string big_info = "[Trash Info]\nPath=" + f.c + "/a.txt\n" + std::string(LinuxTrashInfo::kMaxBytes, '#');
    const std::vector<Case> cases = {
        {"absolute", false, info_text(f.c + "/Users/me/report.pdf"), std::string("C:\\Users\\me\\report.pdf")},
        {"home-relative", false, info_text("notes.txt"), std::string("C:\\Users\\me\\.local\\share\\notes.txt")},
        {"top-relative", true, info_text("Music/song%201.mp3"), std::string("D:\\Music\\song 1.mp3")},
        {"top-absolute", true, info_text(f.d + "/x/y.bin"), std::string("D:\\x\\y.bin")},
        {"percent", false, info_text(f.c + "/100%25%20done/%E6%8A%A5%E5%91%8A.txt"),
         std::string("C:\\100% done\\\xE6\x8A\xA5\xE5\x91\x8A.txt")},
        {"not-utf8", false, info_text(f.c + "/caf%E9.txt"), std::string("C:\\caf\xE9.txt")},
        {"crlf-and-spaces", false, "[Trash Info]\r\nPath = " + f.c + "/w.txt\r\n", std::string("C:\\w.txt")},
        {"missing-info", false, std::nullopt, std::nullopt},
        {"no-path-key", false, "[Trash Info]\nDeletionDate=2026-12-01T10:00:00\n", std::nullopt},
        {"other-group", false, "[Desktop Entry]\nPath=" + f.c + "/z.txt\n[Trash Info]\n", std::nullopt},
        {"empty-path", false, info_text(""), std::nullopt},
        {"broken-escape", false, info_text(f.c + "/bad%4"), std::nullopt},
        {"escaped-nul", false, info_text(f.c + "/a%00b"), std::nullopt},
        {"dot-dot", true, info_text("../../etc/passwd"), std::nullopt},
        {"no-drive", false, info_text("/nowhere-mapped/file.txt"), std::nullopt},
        {"backslash-name", false, info_text(f.c + "/a%5Cb.txt"), std::nullopt},
        {"too-big", false, big_info, std::nullopt},
    };
    for (const Case& c : cases)
        f.put(c.drive_bin ? f.d_bin : f.home_bin, c.label, c.info);
    // A link in place of the info file is not followed, though what it
    // points to is a well-formed .trashinfo.
    f.put(f.home_bin, "info-link", std::nullopt);
    std::ofstream(f.tree.native("decoy.trashinfo")) << info_text(f.c + "/decoy.txt");
    fs::create_symlink(f.tree.native("decoy.trashinfo"), f.tree.native(f.home_bin + "/info/info-link.trashinfo"));
    // Neither is a folder or a fifo in its place.
    f.put(f.home_bin, "info-dir", std::nullopt);
    f.tree.make_dir(f.home_bin + "/info/info-dir.trashinfo");
    f.put(f.home_bin, "info-fifo", std::nullopt);
    ASSERT_EQ(::mkfifo(f.tree.native(f.home_bin + "/info/info-fifo.trashinfo").c_str(), 0600), 0);

    const auto originals = f.originals();
    ASSERT_EQ(originals.size(), cases.size() + 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(originals.count(c.label), 1u);
        EXPECT_EQ(originals.at(c.label), c.expected);
    }
    for (const char* odd : {"info-link", "info-dir", "info-fifo"})
        EXPECT_EQ(originals.at(odd), std::nullopt) << odd;
}

// The place in the bin stays the item's path, in Windows form where the
// bin lies on a drive: emptying compares by it, and a kept path can name it.
TEST(LinuxTrashInfo, AnItemKeepsItsPlaceInTheBin)
{
    BinFixture f;
    f.put(f.home_bin, "report.pdf", info_text(f.c + "/Users/me/report.pdf"));
    const auto listing = f.platform.list_recycle_bin();
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing->items.size(), 1u);
    EXPECT_EQ(listing->items[0].path, "C:\\Users\\me\\.local\\share\\Trash\\files\\report.pdf");
    EXPECT_EQ(listing->items[0].original_path, std::optional<std::string>("C:\\Users\\me\\report.pdf"));
}

// The bin's scan lists each item under its original name, and under its
// place in the bin when it has none; the figures stay those of the bin.
TEST(LinuxTrashInfo, TheBinScanListsItemsByTheirOriginalNames)
{
    BinFixture f;
    f.put(f.home_bin, "report.pdf", info_text(f.c + "/Users/me/report.pdf"));
    f.put(f.d_bin, "song.mp3", info_text("Music/song.mp3"));
    f.put(f.d_bin, "stray", std::nullopt);
    DiskCleaner cleaner(f.platform);
    std::vector<ScanItem> items;
    cleaner.set_item_sink([&items](const ScanItem& item) { items.push_back(item); });
    const ScanResult result = cleaner.scan_recycle_bin();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result->count, 3);
    std::vector<std::string> paths;
    for (const ScanItem& item : items) {
        paths.push_back(item.path);
        EXPECT_EQ(item.size, 10u) << item.path;
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"C:\\Users\\me\\report.pdf", "D:\\.Trash-" + kUid + "\\files\\stray",
                                               "D:\\Music\\song.mp3"}));
}

namespace {

// A time zone for one scope, the C library told of it both ways.
class Zone {
public:
    explicit Zone(const char* tz) : env_(std::in_place, "TZ", tz) { ::tzset(); }
    ~Zone()
    {
        env_.reset();
        ::tzset();
    }

private:
    std::optional<ScopedEnv> env_;
};

}  // namespace

// DeletionDate= is the local time of the deletion: read in the zone the
// process runs in, as the desktop that wrote it did. Anything but that one
// form is no date.
TEST(LinuxTrashInfo, TheDeletionDateIsTheLocalMomentItNames)
{
    const auto date = [](const std::string& value) {
        return LinuxTrashInfo::deletion_date_key("[Trash Info]\nPath=/a\nDeletionDate=" + value + "\n");
    };
    {
        Zone utc("UTC0");
        EXPECT_EQ(date("2024-03-05T14:30:00"), (FileTime{1709649000, 0}));
        EXPECT_EQ(date("1970-01-01T00:00:00"), (FileTime{0, 0}));
    }
    {
        // Central Europe: an hour ahead in March (winter time), two in July.
        Zone cet("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(date("2024-03-05T14:30:00"), (FileTime{1709649000 - 3600, 0}));
        EXPECT_EQ(date("2024-07-05T14:30:00"), (FileTime{1720189800 - 7200, 0}));
    }
    for (const char* bad : {"", "2024-03-05", "2024-03-05 14:30:00", "2024-3-05T14:30:00", "2024-03-05T14:30:00Z",
                            "2024-02-30T10:00:00", "2024-13-01T10:00:00", "2024-03-05T24:00:00", "20x4-03-05T14:30:00",
                            "1969-12-31T23:59:59"})
        EXPECT_EQ(date(bad), std::nullopt) << bad;
    EXPECT_EQ(LinuxTrashInfo::deletion_date_key("[Other]\nDeletionDate=2024-03-05T14:30:00\n"), std::nullopt);
}

// Each item says whether it is a folder deleted whole and when it went.
TEST(LinuxTrashInfo, TheListingSaysWhatEachItemIsAndWhenItWasDeleted)
{
    Zone utc("UTC0");
    BinFixture f;
    f.put(f.home_bin, "report.pdf", info_text(f.c + "/Users/me/report.pdf"));
    f.tree.write_file(f.home_bin + "/files/trip/a.jpg", 5);
    std::ofstream(f.tree.native(f.home_bin + "/info/trip.trashinfo"), std::ios::binary)
        << "[Trash Info]\nPath=" + f.c + "/Users/me/trip\nDeletionDate=2024-03-05T14:30:00\n";
    f.put(f.home_bin, "undated", "[Trash Info]\nPath=" + f.c + "/x\n");
    fs::create_symlink(f.tree.native("c/Users/me"), f.tree.native(f.home_bin + "/files/folder-link"));
    const auto listing = f.platform.list_recycle_bin();
    ASSERT_TRUE(listing.ok());
    std::map<std::string, RecycleBinItem> by_name;
    for (const RecycleBinItem& item : listing->items)
        by_name[item.path.substr(item.path.find_last_of('\\') + 1)] = item;
    ASSERT_EQ(by_name.size(), 4u);
    EXPECT_FALSE(by_name["report.pdf"].folder);
    EXPECT_EQ(by_name["report.pdf"].deleted, (FileTime{1796119200, 0}));  // 2026-12-01T10:00:00
    EXPECT_TRUE(by_name["trip"].folder);
    EXPECT_EQ(by_name["trip"].deleted, (FileTime{1709649000, 0}));
    EXPECT_EQ(by_name["undated"].deleted, std::nullopt);
    // A link in the bin is an item of its own, not the folder it names.
    EXPECT_FALSE(by_name["folder-link"].folder);
}
