/*
 * Builds small folder trees on a fixture drive and checks which empty folders the cleaner's scan
 * reports and which ones its clean takes away. A typical test scans with scanned_folders, which
 * collects folders through the item sink, passes that list back with set_empty_folders_found,
 * cleans with quiet_clean and then looks at the drive. The hand-over in the middle matters,
 * because a cleaner that was given no list removes nothing. Platform settings, refusals and
 * unlistable folders are set on d.fake, which the cleaner works through.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr const char* kHome = FixtureDrive::kHome;

// Joins with one backslash, so rest must be relative and must not start with a backslash.
std::string home(const std::string& rest)
{
    return std::string(kHome) + "\\" + rest;
}

// Scans the empty folders and gives the folders the scan listed, in order.
std::vector<std::string> scanned_folders(DiskCleaner& cleaner, std::int64_t* count = nullptr)
{
    std::vector<std::string> folders;
    // The sink writes into the local vector by reference, so it must not outlive this call.
    cleaner.set_item_sink([&folders](const ScanItem& item) {
        EXPECT_TRUE(item.folder);
        EXPECT_EQ(item.size, 0u);
        folders.push_back(item.path);
    });
    const ScanResult scanned = cleaner.scan_empty_folders();
    // Without this, a later scan on the same cleaner could write to a vector that no longer
    // exists.
    cleaner.set_item_sink(nullptr);
    EXPECT_TRUE(scanned.ok());
    // A failed scan is recorded by the expectation above. Its value is then left unread and *count
    // keeps what the caller put there.
    if (scanned.ok()) {
        EXPECT_EQ(scanned->size_mb, 0.0);
        // The total must agree with the number of items sent to the sink, so a folder counted but
        // not reported, or the reverse, fails here.
        EXPECT_EQ(scanned->count, static_cast<std::int64_t>(folders.size()));
        if (count)
            *count = scanned->count;
    }
    return folders;
}

// Drops order and duplicates, so a caller that cares about either must check it separately.
std::set<std::string> as_set(const std::vector<std::string>& v)
{
    return std::set<std::string>(v.begin(), v.end());
}

// Cleans by category name and throws the printed report away. GoogleTest allows one stdout capture
// at a time, so this must not be called while another capture is open.
CleanSummary quiet_clean(DiskCleaner& cleaner)
{
    ::testing::internal::CaptureStdout();
    const CleanSummary summary = cleaner.clean_category("empty_folders");
    ::testing::internal::GetCapturedStdout();
    return summary;
}

}  // namespace

TEST(EmptyFolders, TheScanCountsExactlyWhatTheCleanRemovesOverTheSameGround)
{
    FixtureDrive d;
    d.add_drive('D');
    // A folder holding nothing but empty folders counts as empty too: Projects\a\b\c also brings
    // in b and a. With the other chains this makes ten expected folders.
    const std::vector<std::string> clutter = {
        home("Projects\\a\\b\\c"), home("Projects\\a\\b"), home("Projects\\a"),  // a nested tree, in one clean
        home("Documents\\empty inside a known folder"),
        home("Music\\albums\\none yet"), home("Music\\albums"),
        home("loose"),
        home("desktop2"),  // only the known names themselves are kept
        home("Old PC\\Games\\empty"), home("Old PC\\Games"),
    };
    for (const std::string& f : clutter)
        d.dir(f);
    // One kept folder keeps every folder above it, which is why parents such as Stuff and Old PC
    // are listed here although they hold no file.
    const std::vector<std::string> kept = {
        // The known folders, at the top and below it: OneDrive keeps its own.
        home("Desktop"), home("Documents"), home("Downloads"), home("Pictures"), home("Music"), home("Videos"),
        home("Favorites"), home("Links"), home("Contacts"), home("Searches"), home("Saved Games"),
        home("3D Objects"), home("OneDrive\\Desktop"), home("OneDrive\\Documents"),
        home("OneDrive - Contoso\\Documents"), home("Pictures\\Camera Roll"), home("Projects\\site\\Screenshots"),
        // The programs' folders and the bins' folders, and what holds them.
        home("AppData\\Local\\Empty"), home("AppData\\Roaming\\Vendor\\App"),
        home(".local\\share\\Trash\\files"), home(".local\\share\\Trash\\info"), home(".local\\share"),
        home(".local"), home(".config\\empty"), home(".cache"),
        home("Stuff\\.Trash-1000\\files"), home("Stuff\\$Recycle.Bin\\S-1-5-21"), home("Stuff"),
        // The system's folders, as a copy of an old drive holds them.
        home("Old PC\\Windows\\System32\\spool"), home("Old PC\\Program Files\\Vendor"),
        home("Old PC\\Program Files (x86)"), home("Old PC\\ProgramData\\Vendor"),
        home("Old PC\\System Volume Information"), home("Old PC\\RECYCLER\\S-1-5-21"), home("Old PC\\Recovery"),
        home("Old PC\\Windows.old"), home("Old PC"),
        home("Projects\\site"), home("Projects"), home("Projects\\hidden\\.keep"),
        // A folder that cannot be listed may hold anything.
        home("Locked\\unlistable"), home("Locked"),
        // Outside the user's own area.
        "C:\\Users\\other\\empty", "C:\\Users\\Public\\Empty", "C:\\Empty", "D:\\Empty", kHome,
    };
    for (const std::string& f : kept)
        d.dir(f);
    d.file(home("Projects\\readme.txt"), 1);
    d.file(home("Projects\\hidden\\.keep\\x"), 1);
    // The folder is empty on the drive, but its listing fails. The scan must still succeed as a
    // whole and leave out both this folder and Locked.
    d.fake.unlistable.insert(home("Locked\\unlistable"));

    DiskCleaner cleaner(d.fake);
    // D:\Empty is among the kept folders, so a walk of the selected drive would show up as an
    // extra find.
    cleaner.set_current_drive("D:\\");  // the selected drive plays no part
    const std::vector<std::string> found = scanned_folders(cleaner);
    EXPECT_EQ(as_set(found), as_set(clutter));
    // The set comparison hides duplicates; the size shows a folder reported twice.
    EXPECT_EQ(found.size(), clutter.size());
    // Deepest first: each folder after every folder inside it.
    for (std::size_t i = 0; i < found.size(); ++i) {
        // rfind with position 0 matches at the start only, so this tests for a prefix. The added
        // backslash keeps a sibling such as albums2 from passing as a child of albums. The order
        // matters because a folder can be removed only after those inside it.
        for (std::size_t j = i + 1; j < found.size(); ++j)
            EXPECT_NE(found[j].rfind(found[i] + "\\", 0), 0u) << found[i] << " before " << found[j];
    }
    // Same folders in the same order as the sink received them.
    EXPECT_EQ(cleaner.find_empty_folders(), found);

    cleaner.set_empty_folders_found(found);
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), static_cast<std::int64_t>(clutter.size()), 0));
    for (const std::string& f : clutter)
        EXPECT_FALSE(d.exists(f)) << f;
    for (const std::string& f : kept)
        EXPECT_TRUE(d.exists(f)) << f;
    // Nothing more to find, nor to take.
    EXPECT_TRUE(scanned_folders(cleaner).empty());
    // No new list is given; folders already gone must not be counted as removed again.
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 0, 0));
}

// Refused removals are counted once, at the folder that was refused, and not again for the parents
// it keeps in place.
TEST(EmptyFolders, AFolderThatCannotGoKeepsItsParentAndFailsOnce)
{
    FixtureDrive d;
    d.dir(home("Projects\\refused"));
    d.dir(home("Projects\\holds-refused\\inner"));
    d.dir(home("Projects\\fine"));
    d.file(home("Projects\\readme.txt"), 1);
    d.fake.removal_refused.insert(home("Projects\\holds-refused\\inner"));
    d.fake.removal_refused.insert(home("Projects\\refused"));
    DiskCleaner cleaner(d.fake);
    std::int64_t count = 0;
    cleaner.set_empty_folders_found(scanned_folders(cleaner, &count));
    EXPECT_EQ(count, 4);  // the scan cannot know what the system will refuse
    // Of the four folders found, fine is removed, while refused and inner fail. holds-refused
    // stays because inner is still in it and adds no third failure.
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 1, 0, 2));
    EXPECT_FALSE(d.exists(home("Projects\\fine")));
    EXPECT_TRUE(d.exists(home("Projects\\refused")));
    EXPECT_TRUE(d.exists(home("Projects\\holds-refused\\inner")));
    // The list from before is still in use, so the same two folders are tried and refused again.
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 0, 0, 2));  // the refusals stay refused
}

// A folder must pass twice: it has to be in the list from the scan and still be empty when the
// clean reaches it.
TEST(EmptyFolders, OnlyFoldersEmptyAtTheScanThatAreStillEmptyGo)
{
    FixtureDrive d;
    d.dir(home("Projects\\gone"));
    d.dir(home("Projects\\filled later"));
    d.file(home("Projects\\readme.txt"), 1);
    // The photo keeps Trip out of the scan's list, so Trip must stay even once the photo is gone.
    d.file(home("Pictures\\Trip\\photo.jpg"), 1);
    DiskCleaner cleaner(d.fake);
    const std::vector<std::string> found = scanned_folders(cleaner);
    EXPECT_EQ(as_set(found), (std::set<std::string>{home("Projects\\gone"), home("Projects\\filled later")}));

    // Between the scan and the clean: the same clean moves the photo away,
    // the user saves into one folder and makes another.
    d.file(home("Projects\\filled later\\notes.txt"), 1);
    std::filesystem::remove(d.native(home("Pictures\\Trip\\photo.jpg")));
    d.dir(home("Projects\\new"));

    // A clean given no scan removes nothing.
    {
        // A second cleaner on the same platform: the list belongs to a cleaner and is not shared
        // through the platform.
        DiskCleaner unscanned(d.fake);
        EXPECT_TRUE(cleaned(quiet_clean(unscanned), 0, 0));
        EXPECT_TRUE(d.exists(home("Projects\\gone")));
    }
    cleaner.set_empty_folders_found(found);
    // Two folders were handed over and one goes, since the other now holds notes.txt.
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 1, 0));
    EXPECT_FALSE(d.exists(home("Projects\\gone")));
    for (const char* stays : {"Projects\\filled later\\notes.txt", "Pictures\\Trip", "Projects\\new"})
        EXPECT_TRUE(d.exists(home(stays))) << stays;
}

// Names like tmp or MyDocs protect nothing by themselves; these folders stay because an
// environment variable or a known place points at them.
TEST(EmptyFolders, WhatASettingOrAKnownPlaceNamesStays)
{
    FixtureDrive d;
    d.dir(home("Projects\\clutter"));
    d.dir(home("tmp"));                     // TEMP
    d.dir(home("Work\\tmp2"));              // TMP
    d.dir(home("Stuff\\MyDocs"));           // Documents, moved and renamed
    d.dir(home("Data\\Roaming\\Vendor"));   // AppData's Roaming, moved
    d.file(home("Projects\\readme.txt"), 1);
    d.fake.set_env("TEMP", home("tmp"));
    d.fake.set_env("TMP", home("Work\\tmp2"));
    d.fake.known.personal = {home("Stuff\\MyDocs")};
    // This protects what lies below as well: Vendor stays though just Roaming is named. An empty
    // folder inside Documents, by contrast, counts as clutter in the first test.
    d.fake.known.program_data = {home("Data\\Roaming")};

    DiskCleaner cleaner(d.fake);
    const std::vector<std::string> found = scanned_folders(cleaner);
    // The exact match also shows that parents such as Work, Stuff and Data are not reported.
    EXPECT_EQ(found, std::vector<std::string>{home("Projects\\clutter")});
    cleaner.set_empty_folders_found(found);
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 1, 0));
    EXPECT_FALSE(d.exists(home("Projects\\clutter")));
    for (const char* stays : {"tmp", "Work\\tmp2", "Stuff\\MyDocs", "Data\\Roaming\\Vendor"})
        EXPECT_TRUE(d.exists(home(stays))) << stays;
}

TEST(EmptyFolders, WhatALinkLeadsToStays)
{
    FixtureDrive d;
    d.dir(home("Projects\\clutter"));
    d.dir(home("Projects\\target"));        // a link in the home leads here
    d.dir(home("Work\\tmp2"));              // TMP, named through a link outside the home
    // GTEST_SKIP returns from the test, so nothing below runs where links cannot be made.
    if (!d.dir_link(home("shortcut"), "C\\Users\\me\\Projects\\target") ||
        !d.dir_link("C:\\tmplink", "C\\Users\\me\\Work\\tmp2"))
        GTEST_SKIP() << "this system cannot make directory links here";
    // The text of this path has nothing in common with Work\tmp2, so the folder can be matched
    // only by following the link.
    d.fake.set_env("TMP", std::string("C:\\tmplink"));

    DiskCleaner cleaner(d.fake);
    const std::vector<std::string> found = scanned_folders(cleaner);
    EXPECT_EQ(found, std::vector<std::string>{home("Projects\\clutter")});
    cleaner.set_empty_folders_found(found);
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 1, 0));
    EXPECT_FALSE(d.exists(home("Projects\\clutter")));
    // shortcut itself must stay too, although the folder it leads to is empty.
    for (const char* stays : {"Projects\\target", "shortcut", "Work\\tmp2"})
        EXPECT_TRUE(d.exists(home(stays))) << stays;
}

// When the home is a shared, system, program or personal folder, the scan finds nothing and the
// clean skips with a printed reason.
TEST(EmptyFolders, AHomeThatIsNoSingleUsersFolderIsNeverWalked)
{
    // A null profiles leaves the platform's known profile folders as the fixture set them.
    struct Case { const char* home; const char* reason; const char* profiles = nullptr; };
    const Case cases[] = {
        {"C:\\Users", "这是存放所有用户文件夹的 Users 文件夹"},
        {"C:\\Accounts", "这是存放所有用户文件夹的 Users 文件夹", "C:\\Accounts"},  // profiles made there
        {"C:\\Windows", "这是 Windows 系统文件夹"},
        {"C:\\Program Files", "这是程序文件夹"},
        {"C:\\Users\\me\\Documents", "这是用户的个人文件夹"},
        {"C:\\Users\\me\\AppData\\Local", "这是程序保存用户数据的文件夹"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        FixtureDrive d;
        d.dir(std::string(c.home) + "\\Stuff\\empty");
        // An empty folder in the usual home shows that the cleaner does not fall back to that
        // place.
        d.dir("C:\\Users\\me\\Projects\\empty");
        d.fake.set_home(std::string(c.home));
        if (c.profiles)
            d.fake.known.profiles = {c.profiles};
        DiskCleaner cleaner(d.fake);
        EXPECT_TRUE(scanned_folders(cleaner).empty());
        EXPECT_TRUE(cleaner.find_empty_folders().empty());
        // The list is handed over even though the scan found nothing, so the clean has to refuse
        // the home by itself.
        cleaner.set_empty_folders_found({std::string(c.home) + "\\Stuff\\empty", std::string(c.home) + "\\Stuff"});
        ::testing::internal::CaptureStdout();
        // Called directly instead of through quiet_clean, which would discard the output compared
        // below.
        EXPECT_TRUE(cleaned(cleaner.clean_empty_folders(), 0, 0));
        const std::string out = ::testing::internal::GetCapturedStdout();
        // The whole output is compared, so one skip line and nothing else may be printed.
        EXPECT_EQ(out, std::string("清理空文件夹: 跳过 ") + c.home + "（" + c.reason + "）\n");
        EXPECT_TRUE(d.exists(std::string(c.home) + "\\Stuff\\empty"));
        EXPECT_TRUE(d.exists("C:\\Users\\me\\Projects\\empty"));
    }
    // A profile is what the home should be.
    FixtureDrive d;
    d.fake.known.profiles = {"C:\\Users"};
    d.dir("C:\\Users\\me\\Projects\\empty");
    DiskCleaner cleaner(d.fake);
    // Projects\empty and then Projects, which holds nothing else.
    EXPECT_EQ(scanned_folders(cleaner).size(), 2u);
}

TEST(EmptyFolders, NeverRemovesTheHomeOrWorksWithoutOne)
{
    FixtureDrive d;
    DiskCleaner cleaner(d.fake);
    // The home is put in the list on purpose: the clean must leave it even when told to take it.
    cleaner.set_empty_folders_found({kHome});
    EXPECT_TRUE(scanned_folders(cleaner).empty());
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 0, 0));
    EXPECT_TRUE(d.exists(kHome));
    d.dir("C:\\Users\\me2\\empty");
    // With no home the scan still succeeds, but reports nothing. The change reaches the cleaner
    // made earlier.
    d.fake.set_home(std::nullopt);
    EXPECT_TRUE(scanned_folders(cleaner).empty());
    EXPECT_TRUE(cleaned(quiet_clean(cleaner), 0, 0));
    EXPECT_TRUE(d.exists("C:\\Users\\me2\\empty"));
}
