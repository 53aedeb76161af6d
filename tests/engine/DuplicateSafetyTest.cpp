// The duplicate search and the automatic choice of the copy to keep, where
// they meet the rest of the system: the bins, the system's and programs'
// folders, the places the other categories clean, files kept in the cloud.
#include "DiskCleaner.h"
#include "DuplicateFinder.h"
#include "DuplicateRemover.h"
#include "DuplicateSelection.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#ifndef _WIN32
#include "ScopedEnv.h"

#include <unistd.h>
#endif

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kDaySeconds = 86400;

class Scratch {
public:
    Scratch() { d.fake.recycle_bin_items = std::vector<RecycleBinItem>{}; }

    void put(const std::string& path, const std::string& bytes, std::optional<std::int64_t> age_days = std::nullopt)
    {
        const fs::path p = d.native(path);
        fs::create_directories(p.parent_path());
        {
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        if (age_days)
            d.set_mtime(path, FileTime{now_seconds() - *age_days * kDaySeconds, 0});
    }

    static std::int64_t now_seconds()
    {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    std::vector<DuplicateGroup> scan(const std::string& drive)
    {
        DiskCleaner cleaner(d.fake);
        const ScanResult r = cleaner.scan_category("duplicate_files", drive);
        EXPECT_TRUE(r.ok());
        return r.ok() ? r->duplicate_groups : std::vector<DuplicateGroup>{};
    }

    FixtureDrive d;
};

std::vector<std::vector<std::string>> paths_of(const std::vector<DuplicateGroup>& groups)
{
    std::vector<std::vector<std::string>> out;
    for (const DuplicateGroup& g : groups) {
        out.emplace_back();
        for (const DuplicateCopy& c : g.files)
            out.back().push_back(c.path);
    }
    return out;
}

}  // namespace

// Each place below holds a copy of its own content with one twin in the
// user's files: found there, the pair would be offered as duplicates.
TEST(DuplicateSafety, TheSearchLeavesOutTheBinsTheSystemAndProgramFoldersAndEveryAppData)
{
    Scratch s;
    s.d.add_drive('D');
    const char* const left_out[] = {
        "D:\\$Recycle.Bin\\S-1-5-21-1\\$RABC.dll",
        "D:\\RECYCLER\\S-1-5-21-1\\Dc1.dll",
        "D:\\RECYCLED\\Dc2.dll",
        "D:\\Program Files\\Vendor\\runtime.dll",
        "D:\\Program Files (x86)\\Vendor\\runtime.dll",
        "D:\\ProgramData\\Vendor\\cache.bin",
        "D:\\Windows\\System32\\shared.dll",
        "D:\\Windows.old\\System32\\shared.dll",
        "D:\\System Volume Information\\tracking.log",
        "D:\\Users\\bob\\AppData\\Local\\Vendor\\runtime.dll",
        "D:\\Backup\\Users\\old\\appdata\\Roaming\\settings.dat",
        "C:\\Users\\me\\AppData\\Local\\Vendor\\runtime.dll",
    };
    unsigned seed = 1;
    for (const char* path : left_out) {
        const std::string bytes = seeded_bytes(5000, seed++);
        s.put(path, bytes);
        const std::string twin = std::string(path).substr(0, 2) == "C:" ? "C:\\Users\\me\\Documents\\twin" : "D:\\Mine\\twin";
        s.put(twin + std::to_string(seed), bytes);
    }
    // Copies of the user's own, which are found.
    s.put("D:\\Photos\\a.jpg", seeded_bytes(3000, 100));
    s.put("D:\\Photos\\2024\\a.jpg", seeded_bytes(3000, 100));

    EXPECT_EQ(paths_of(s.scan("D:\\")),
              (std::vector<std::vector<std::string>>{{"D:\\Photos\\2024\\a.jpg", "D:\\Photos\\a.jpg"}}));
    EXPECT_TRUE(s.scan("C:\\").empty());
}

#ifndef _WIN32
// The stand-in's bins are the freedesktop.org Trash folders: the home trash
// (here inside the home, where XDG_DATA_HOME puts it) and each drive's.
TEST(DuplicateSafety, TheStandInsTrashFoldersAreLeftOutOnEveryDrive)
{
    Scratch s;
    s.d.add_drive('D');
    ScopedDataHome data_home(s.d.native("C:\\Users\\me\\.local\\share"));
    const std::string uid = std::to_string(::getuid());
    const std::string binned = seeded_bytes(4000, 1);
    s.put("C:\\Users\\me\\.local\\share\\Trash\\files\\report.pdf", binned);
    s.put("C:\\Users\\me\\Documents\\report.pdf", binned);
    const char* const drive_bins[] = {".Trash-", ".Trash-4242", ".Trash\\4242"};
    unsigned seed = 10;
    for (const char* bin : drive_bins) {
        const std::string folder = std::string(bin) == ".Trash-" ? ".Trash-" + uid : bin;
        const std::string bytes = seeded_bytes(4000, seed++);
        s.put("D:\\" + folder + "\\files\\photo.jpg", bytes);
        s.put("D:\\Pictures\\photo" + std::to_string(seed) + ".jpg", bytes);
    }

    EXPECT_TRUE(s.scan("C:\\").empty());
    EXPECT_TRUE(s.scan("D:\\").empty());
}
#endif

// Downloads (2023) and Documents (2024): keeping the oldest kept the copy
// that the next downloads clean removes.
TEST(DuplicateSafety, TheAutomaticChoiceKeepsNoCopyThatACleanRemovesNext)
{
    Scratch s;
    const std::string report = seeded_bytes(6000, 1);
    s.put("C:\\Users\\me\\Downloads\\report.pdf", report, 700);
    s.put("C:\\Users\\me\\Documents\\report.pdf", report, 300);

    DiskCleaner cleaner(s.d.fake);
    std::vector<ScanItem> items;
    cleaner.set_item_sink([&items](const ScanItem& item) { items.push_back(item); });
    const ScanResult found = cleaner.scan_category("duplicate_files", "C:\\");
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->duplicate_groups.size(), 1u);
    const DuplicateGroup& group = found->duplicate_groups[0];
    ASSERT_EQ(group.files.size(), 2u);
    EXPECT_EQ(group.files[0].path, "C:\\Users\\me\\Documents\\report.pdf");
    EXPECT_EQ(group.files[0].cleaned_by, "");
    EXPECT_EQ(group.files[1].cleaned_by, "downloads");
    // The category's items are the copies that would go.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].path, "C:\\Users\\me\\Downloads\\report.pdf");

    DuplicateSelection selection(found->duplicate_groups);
    selection.choose_automatically();
    EXPECT_FALSE(selection.chosen(0, 0));
    EXPECT_TRUE(selection.chosen(0, 1));
    EXPECT_EQ(DuplicateSelection::keep_reasons(group),
              std::vector<DuplicateSelection::KeepReason>{DuplicateSelection::KeepReason::OutsideCleanedPlaces});

    // The copies go to the bin, then Downloads and the bin are cleaned: the
    // report is still there.
    DuplicateRemover remover(s.d.fake);
    EXPECT_EQ(remover.remove(selection).moved, 1);
    cleaner.set_item_sink(nullptr);
    cleaner.clean_category("downloads");
    cleaner.clean_category("recycle_bin");
    EXPECT_TRUE(s.d.exists("C:\\Users\\me\\Documents\\report.pdf"));
}

// Which copy each rule keeps, on copies found by a real scan.
TEST(DuplicateSafety, TheKeptCopyByEachRule)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::int64_t>> copies;  // path, age in days
        std::string kept;
        const char* cleaned_by;  // of the copy that goes, when one is cleaned
    };
    const Case cases[] = {
        {"a young copy in Downloads goes with a clean in a few weeks",
         {{"C:\\Users\\me\\Downloads\\setup.zip", 20}, {"C:\\Users\\me\\Documents\\setup.zip", 5}},
         "C:\\Users\\me\\Documents\\setup.zip", "downloads"},
        {"a copy in TEMP goes with the temporary files",
         {{"C:\\Users\\me\\Temp\\draft.docx", 90}, {"C:\\Users\\me\\Desktop\\draft.docx", 1}},
         "C:\\Users\\me\\Desktop\\draft.docx", "temp"},
        {"a known folder before another place, however old",
         {{"C:\\Users\\me\\Projects\\logo.png", 900}, {"C:\\Users\\me\\Pictures\\logo.png", 10}},
         "C:\\Users\\me\\Pictures\\logo.png", nullptr},
        {"then the oldest",
         {{"C:\\Users\\me\\Music\\a.mp3", 10}, {"C:\\Users\\me\\Music\\Old\\a.mp3", 400}},
         "C:\\Users\\me\\Music\\Old\\a.mp3", nullptr},
        {"of equal times the shortest path, not the first in path order",
         {{"C:\\Users\\me\\Documents\\Photo backup\\IMG_1.jpg", 30}, {"C:\\Users\\me\\Pictures\\2024-Trip\\IMG_1.jpg", 30}},
         "C:\\Users\\me\\Pictures\\2024-Trip\\IMG_1.jpg", nullptr},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        s.d.fake.set_env("TEMP", std::string("C:\\Users\\me\\Temp"));
        const std::string bytes = seeded_bytes(3000, seed++);
        for (const auto& [path, age] : c.copies)
            s.put(path, bytes, age);
        if (c.copies[0].second == c.copies[1].second)
            s.d.set_mtime(c.copies[1].first, s.d.fake.file_info(c.copies[0].first)->mtime);
        const auto groups = s.scan("C:\\");
        ASSERT_EQ(groups.size(), 1u);
        const DuplicateGroup& g = groups[0];
        const std::size_t keeper = DuplicateSelection::automatic_keeper(g);
        EXPECT_EQ(g.files[keeper].path, c.kept);
        const DuplicateCopy& other = g.files[1 - keeper];
        EXPECT_EQ(other.cleaned_by, c.cleaned_by ? c.cleaned_by : "");
    }
}

// A placeholder of a file kept in the cloud reads its content from the
// network: the search never opens it, and the removal's re-check neither.
TEST(DuplicateSafety, FilesInTheCloudAreNeverOpened)
{
    Scratch s;
    const std::string bytes = seeded_bytes(9000, 1);
    s.put("C:\\Users\\me\\OneDrive\\a.bin", bytes);
    s.put("C:\\Users\\me\\Documents\\a.bin", bytes);
    s.put("C:\\Users\\me\\Desktop\\a.bin", bytes);
    s.put("C:\\Users\\me\\OneDrive\\b.bin", seeded_bytes(9000, 2));
    s.put("C:\\Users\\me\\Documents\\b.bin", seeded_bytes(9000, 2));
    s.d.fake.content_remote = {"C:\\Users\\me\\OneDrive\\a.bin", "C:\\Users\\me\\OneDrive\\b.bin"};

    const auto groups = s.scan("C:\\");
    EXPECT_EQ(paths_of(groups), (std::vector<std::vector<std::string>>{
                                    {"C:\\Users\\me\\Desktop\\a.bin", "C:\\Users\\me\\Documents\\a.bin"}}));
    EXPECT_EQ(s.d.fake.remote_open_attempts(), 0);

    // Made a placeholder after the scan: the copy, or the one kept, is not
    // read to compare, and nothing moves.
    for (const char* remote : {"C:\\Users\\me\\Desktop\\a.bin", "C:\\Users\\me\\Documents\\a.bin"}) {
        SCOPED_TRACE(remote);
        s.d.fake.content_remote = {remote};
        DuplicateSelection selection(groups);
        ASSERT_TRUE(selection.set_chosen(0, 0, true));
        const auto summary = DuplicateRemover(s.d.fake).remove(selection);
        ASSERT_EQ(summary.results.size(), 1u);
        EXPECT_EQ(summary.results[0].outcome, DuplicateRemover::Outcome::NotOnDisk);
        EXPECT_EQ(summary.moved, 0);
        EXPECT_EQ(s.d.fake.remote_open_attempts(), 0);
    }
    EXPECT_TRUE(s.d.fake.recycle_bin_items->empty());
}

// What a reading thread throws reaches the caller once every thread has
// stopped, instead of ending the process.
TEST(DuplicateSafety, AnErrorInAReadingThreadReachesTheCaller)
{
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        Scratch s;
        for (int i = 0; i < 40; ++i)
            s.put("C:\\T\\f" + std::to_string(i), seeded_bytes(20000, static_cast<unsigned>(i % 2)));
        int opens = 0;
        // The opens run one at a time (the fake holds its lock around this
        // call), and each one after the failure takes 50 ms: the other
        // threads may still take files while the exception unwinds (slow
        // under the sanitizers), but a run that went on to the end would
        // open all 40.
        s.d.fake.before_open = [&opens](const std::string&) {
            ++opens;
            if (opens == 7)
                throw std::runtime_error("out of memory");
            if (opens > 7)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        DuplicateFinder::Options options;
        options.threads = threads;
        DuplicateFinder finder(s.d.fake, options);
        EXPECT_THROW(finder.find({"C:\\T"}), std::runtime_error);
        if (threads == 1)
            EXPECT_EQ(opens, 7);
        else
            EXPECT_LT(opens, 20);
    }
}
