// The duplicate search of a whole drive from the drive's own table of files:
// the same groups as the walk, the same folders left out, cloud placeholders
// told by their attributes alone and never opened, one line for the log, a
// cancel that reaches the reading of the table.
#ifndef _WIN32

#include "DiskCleaner.h"
#include "DuplicateFinder.h"
#include "EngineTestHelpers.h"
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "RemoteContent.h"
#include "VolumeListing.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kEpochGapSeconds = 11644473600;  // 1601-01-01 to 1970-01-01

// A FakePlatform whose drive D: is a whole drive with a table: what the
// Linux stand-in gives for an ntfs-3g mount (numbers are inode numbers,
// identity is device and inode, times in NTFS's 100 ns steps), built from
// the fixture folder itself without following any link, as the table
// leaves out what lies below one.
class TablePlatform : public FakePlatform {
public:
    WholeDriveListing list_whole_drive(const std::string& root, const std::atomic<bool>* cancel) override
    {
        ++table_requests;
        if (while_reading)
            while_reading(cancel);
        if (root != "D:\\" || whole_drive_refused)
            return FakePlatform::list_whole_drive(root, cancel);
        WholeDriveListing out;
        if (cancel && cancel->load()) {
            out.walk_reason = "canceled";
            return out;
        }
        struct stat st {};
        if (::lstat(d_folder.c_str(), &st) != 0) {
            out.walk_reason = "no drive folder";
            return out;
        }
        out.table.emplace(static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev), false);
        add_folder(*out.table, d_folder, static_cast<std::uint64_t>(st.st_ino));
        return out;
    }

    std::string d_folder;                         // the native folder of D:
    std::map<std::string, std::uint32_t> extra;   // attributes by name of file
    std::function<void(const std::atomic<bool>*)> while_reading;
    int table_requests = 0;

private:
    void add_folder(VolumeListing& table, const std::string& native, std::uint64_t id)
    {
        DIR* dir = ::opendir(native.c_str());
        ASSERT_NE(dir, nullptr) << native;
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        for (const std::string& name : names) {
            const std::string path = native + "/" + name;
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
            ASSERT_LE(static_cast<std::uint64_t>(st.st_ino), VolumeListing::kMaxId);
            const EntryType type = S_ISREG(st.st_mode)   ? EntryType::File
                                   : S_ISDIR(st.st_mode) ? EntryType::Directory
                                   : S_ISLNK(st.st_mode) ? EntryType::Link
                                                         : EntryType::Other;
            std::uint32_t attributes = type == EntryType::Directory ? 0x10 : 0;
            if ((st.st_mode & S_IWUSR) == 0)
                attributes |= 0x1;  // FILE_ATTRIBUTE_READONLY
            if (const auto it = extra.find(name); it != extra.end())
                attributes |= it->second;
            const std::int64_t ticks = (static_cast<std::int64_t>(st.st_mtim.tv_sec) + kEpochGapSeconds) *
                                           kTicksPerSecond +
                                       st.st_mtim.tv_nsec / 100;
            table.names() += name;
            table.add(static_cast<std::uint64_t>(st.st_ino), 0, id, type,
                      type == EntryType::File ? static_cast<std::uint64_t>(st.st_size) : 0,
                      static_cast<std::uint64_t>(st.st_blocks) * 512, ticks, attributes);
            if (type == EntryType::Directory)
                add_folder(table, path, static_cast<std::uint64_t>(st.st_ino));
        }
    }
};

class WholeDrive {
public:
    WholeDrive()
    {
        tree.make_dir("C/Users/me");
        tree.make_dir("D");
        fake.map_drive('C', tree.windows_path("C"));
        fake.map_drive('D', tree.windows_path("D"));
        fake.set_home(std::string("C:\\Users\\me"));
        fake.d_folder = tree.native("D").string();
    }

    // A file of the drive D: ("Photos\a.jpg"), dated in whole 100 ns steps
    // as NTFS keeps its times.
    void put(const std::string& relative, const std::string& bytes)
    {
        const fs::path p = tree.native("D/" + relative);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        tree.set_mtime_ns("D/" + relative, (now_ns() / 100) * 100);
    }

    struct Scan {
        std::vector<std::vector<std::string>> groups;
        std::vector<std::string> notes;
        ScanResult result = ScanSummary{};
    };
    Scan scan()
    {
        DiskCleaner cleaner(fake);
        Scan out;
        cleaner.set_duplicate_listing_sink([&out](const std::string& drive, bool from_table, const std::string& reason) {
            out.notes.push_back(drive + (from_table ? " table" : " walk: " + reason));
        });
        out.result = cleaner.scan_category("duplicate_files", "D:\\");
        EXPECT_TRUE(out.result.ok());
        if (out.result.ok()) {
            for (const DuplicateGroup& g : out.result->duplicate_groups) {
                out.groups.emplace_back();
                for (const DuplicateCopy& c : g.files)
                    out.groups.back().push_back(c.path);
            }
        }
        return out;
    }

    FixtureTree tree;
    TablePlatform fake;
};

}  // namespace

TEST(DuplicateWholeDrive, TheTableFindsTheGroupsTheWalkFindsAndLeavesOutTheSameFolders)
{
    WholeDrive w;
    const std::string photo = seeded_bytes(3000, 1);
    w.put("Photos/a.jpg", photo);
    w.put("Photos/2024/a.jpg", photo);
    w.put("Backup/a.jpg", photo);
    fs::create_hard_link(w.tree.native("D/Photos/a.jpg"), w.tree.native("D/Photos/a hard link.jpg"));
    fs::create_symlink(w.tree.native("D/Backup/a.jpg"), w.tree.native("D/Photos/link.jpg"));
    fs::create_directory_symlink(w.tree.native("D/Photos"), w.tree.native("D/Linked"));
    // Too big to be read whole at once: head and tail, then all of it.
    const std::string video = seeded_bytes(DuplicateFinder::kWholeReadBytes + 5000, 2);
    w.put("Video/v.mp4", video);
    w.put("Old/v.mp4", video);
    std::string other = video;
    other[other.size() / 2] ^= 0x5A;
    w.put("Old/v2.mp4", other);
    // Folders the search never enters, each with a twin outside.
    const char* const left_out[] = {"Program Files/x/r.dll", "Users/bob/AppData/Local/r.dll",
                                    "$Recycle.Bin/S-1-5-21/r.dll", "Backup/deep/appdata/r.dll", "Windows/r.dll"};
    unsigned seed = 10;
    for (const char* path : left_out) {
        const std::string bytes = seeded_bytes(2000, seed++);
        w.put(path, bytes);
        w.put("Docs/twin" + std::to_string(seed) + ".dll", bytes);
    }

    w.fake.whole_drive_refused = "the process is not elevated";
    const WholeDrive::Scan walked = w.scan();
    w.fake.whole_drive_refused.reset();
    const WholeDrive::Scan tabled = w.scan();

    const std::vector<std::vector<std::string>> expected = {
        {"D:\\Old\\v.mp4", "D:\\Video\\v.mp4"},
        {"D:\\Backup\\a.jpg", "D:\\Photos\\2024\\a.jpg", "D:\\Photos\\a hard link.jpg"},
    };
    EXPECT_EQ(walked.groups, expected);
    EXPECT_EQ(tabled.groups, expected);
    EXPECT_EQ(walked.notes, std::vector<std::string>{"D:\\ walk: the process is not elevated"});
    EXPECT_EQ(tabled.notes, std::vector<std::string>{"D:\\ table"});
    EXPECT_TRUE(measured(tabled.result, 3, video.size() + 2 * photo.size()));
}

// A file kept in the cloud is told in the table by its attributes alone
// (offline, or fetched when opened or when read), and is never opened. Its
// twins on the disk still form their group.
TEST(DuplicateWholeDrive, PlaceholdersAreToldByTheirAttributesAndNeverOpened)
{
    const std::pair<const char*, std::uint32_t> kinds[] = {
        {"offline", kAttributeOffline},
        {"recalled when opened", kAttributeRecallOnOpen},
        {"recalled when read", kAttributeRecallOnDataAccess},
    };
    for (const auto& [kind, attribute] : kinds) {
        SCOPED_TRACE(kind);
        WholeDrive w;
        const std::string bytes = seeded_bytes(5000, 3);
        w.put("OneDrive/c.pdf", bytes);
        w.put("Docs/c copy.pdf", bytes);
        w.put("Desktop/c copy 2.pdf", bytes);
        w.fake.extra["c.pdf"] = attribute;
        // The fake refuses to open it, as Windows would fetch it, and counts
        // every attempt.
        w.fake.content_remote = {"D:\\OneDrive\\c.pdf"};
        const WholeDrive::Scan tabled = w.scan();
        EXPECT_EQ(tabled.notes, std::vector<std::string>{"D:\\ table"});
        EXPECT_EQ(tabled.groups, (std::vector<std::vector<std::string>>{
                                     {"D:\\Desktop\\c copy 2.pdf", "D:\\Docs\\c copy.pdf"}}));
        EXPECT_EQ(w.fake.remote_open_attempts(), 0);
    }
}

// A cancel while the table is read reaches the reader through the flag it
// is given; nothing is opened and nothing found.
TEST(DuplicateWholeDrive, ACancelReachesTheReadingOfTheTable)
{
    WholeDrive w;
    w.put("a/x.bin", seeded_bytes(4000, 5));
    w.put("b/x.bin", seeded_bytes(4000, 5));
    DiskCleaner cleaner(w.fake);
    bool flag_seen_raised = false;
    w.fake.while_reading = [&](const std::atomic<bool>* cancel) {
        cleaner.cancel_scan();
        flag_seen_raised = cancel != nullptr && cancel->load();
    };
    int opens = 0;
    w.fake.before_open = [&opens](const std::string&) { ++opens; };
    EXPECT_TRUE(measured(cleaner.scan_category("duplicate_files", "D:\\"), 0, 0));
    EXPECT_TRUE(flag_seen_raised);
    EXPECT_EQ(opens, 0);
}

// On the system drive only the user's folder is searched: no table is read
// for it, and the log has nothing to say about one.
TEST(DuplicateWholeDrive, TheUsersFolderIsWalkedWithoutAskingForATable)
{
    WholeDrive w;
    for (const char* p : {"C/Users/me/a", "C/Users/me/b"}) {
        const fs::path path = w.tree.native(p);
        const std::string bytes = seeded_bytes(3000, 6);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    DiskCleaner cleaner(w.fake);
    std::vector<std::string> notes;
    cleaner.set_duplicate_listing_sink([&notes](const std::string& d, bool, const std::string&) { notes.push_back(d); });
    EXPECT_TRUE(measured(cleaner.scan_category("duplicate_files", "C:\\"), 1, 3000));
    EXPECT_EQ(w.fake.table_requests, 0);
    EXPECT_TRUE(notes.empty());
}

#endif
