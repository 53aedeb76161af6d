/*
 * Cleans software caches, memory dumps and empty folders on a fixture drive and checks both the
 * reported figures and what is left on the drive. Each of the larger tests plants things that must
 * go beside things that must stay, and has the fake refuse or fail some removals before it cleans.
 * The figures handed to cleaned() are the items removed, the bytes freed and the failures, the
 * last left out in tests that plan none. A scan before or a second run after the clean shows how
 * the two halves agree.
 */
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

constexpr const char* kLocal = "C:\\Users\\me\\AppData\\Local";
constexpr const char* kHome = FixtureDrive::kHome;

std::string local(const std::string& rest)
{
    return std::string(kLocal) + "\\" + rest;
}

std::string home(const std::string& rest)
{
    return std::string(kHome) + "\\" + rest;
}

}  // namespace

// --- software caches -----------------------------------------------------------------

TEST(SoftwareCacheClean, RemovesEveryFileOfItsThreeLocationsAndWhatItEmptied)
{
    FixtureDrive d;
    // One table drives the planting and the check afterwards: "removed" is what the clean must do
    // with the file, and a file that must go but cannot is entered as false.
    struct Planted { std::string path; std::uint64_t size; bool removed; };
    // Sizes are powers of two. Removed are 1 + 2 + 4 + 32 + 64 = 103 bytes in 5 files; the two
    // that cannot go hold 8 + 16 = 24.
    const std::vector<Planted> files = {
        {local("Temp\\a.tmp"), 1, true},
        {local("Temp\\ro.tmp"), 2, true},
        {local("Temp\\one\\two\\deep.tmp"), 4, true},
        {local("Temp\\held\\refused.tmp"), 8, false},
        {local("Temp\\held\\locked.tmp"), 16, false},
        {local("Microsoft\\Windows\\INetCache\\IE\\x.htm"), 32, true},
        {local("CrashDumps\\app.exe.1.dmp"), 64, true},
        {local("Microsoft\\Windows\\Explorer\\thumbcache_1.db"), 128, false},  // not a location of it
        {local("Google\\Chrome\\User Data\\Default\\Cache\\data_0"), 256, false},
        {home("Documents\\a.txt"), 512, false},
        {"C:\\Windows\\Temp\\w.tmp", 1024, false},
    };
    for (const Planted& f : files)
        d.file(f.path, f.size);
    // A read-only file in the cache has to go like the others; it is among the 5 removed.
    d.set_read_only(local("Temp\\ro.tmp"));
    d.dir(local("Temp\\already-empty"));
    // The fake tells a refused removal from one that fails. The clean must count both as failures
    // and carry on with the rest.
    d.fake.removal_refused.insert(local("Temp\\held\\refused.tmp"));
    d.fake.removal_failing.insert(local("Temp\\held\\locked.tmp"));
    DiskCleaner cleaner(d.fake);

    // What the scan reports is what the clean takes; both failures are counted.
    EXPECT_TRUE(measured(cleaner.scan_software_cache(), 7, 127));
    EXPECT_TRUE(cleaned(cleaner.clean_category("software_cache"), 5, 103, 2));
    for (const Planted& f : files)
        EXPECT_EQ(d.exists(f.path), !f.removed) << f.path;
    // Folders go as well once nothing is left in them, whether this clean emptied them or they
    // were empty from the start.
    for (const char* gone : {"Temp\\one", "Temp\\already-empty", "Microsoft\\Windows\\INetCache\\IE"})
        EXPECT_FALSE(d.exists(local(gone))) << gone;
    // The three locations themselves stay even when emptied. Temp\held stays because the two files
    // that could not be removed are still in it.
    for (const char* kept : {"Temp", "Temp\\held", "Microsoft\\Windows\\INetCache", "CrashDumps"})
        EXPECT_TRUE(d.exists(local(kept))) << kept;
    // Only the two failures are left to find, 8 + 16 = 24 bytes.
    EXPECT_TRUE(measured(cleaner.scan_software_cache(), 2, 24));
}

// --- memory dumps --------------------------------------------------------------------

TEST(MemoryDumpsClean, RemovesTheFullDumpAndTheDumpFoldersFilesKeepingTheFolders)
{
    FixtureDrive d;
    struct Planted { std::string path; std::uint64_t size; bool removed; };
    // The scan sees 1 + 2 + 4 + 8 + 16 = 31 bytes. The clean frees 23 of them, since the 8 bytes
    // of refused.dmp stay. The last three entries resemble dumps but lie outside the locations.
    const std::vector<Planted> files = {
        {"C:\\Windows\\MEMORY.DMP", 1, true},
        {"C:\\Windows\\Minidump\\121624-1.dmp", 2, true},
        {"C:\\Windows\\Minidump\\old\\0101-1.dmp", 4, true},
        {"C:\\Windows\\Minidump\\refused.dmp", 8, false},
        {local("CrashDumps\\app.exe.2.dmp"), 16, true},
        {"C:\\Windows\\memory.dmp.bak", 32, false},
        {"C:\\Windows\\LiveKernelReports\\k.dmp", 64, false},
        {local("Temp\\t.dmp"), 128, false},
    };
    for (const Planted& f : files)
        d.file(f.path, f.size);
    d.set_read_only("C:\\Windows\\MEMORY.DMP");
    d.fake.removal_refused.insert("C:\\Windows\\Minidump\\refused.dmp");
    DiskCleaner cleaner(d.fake);

    EXPECT_TRUE(measured(cleaner.scan_memory_dumps(), 5, 31));
    EXPECT_TRUE(cleaned(cleaner.clean_category("memory_dumps"), 4, 23, 1));
    for (const Planted& f : files)
        EXPECT_EQ(d.exists(f.path), !f.removed) << f.path;
    // Here the emptied subfolder "old" stays too, unlike in the software cache, where emptied
    // subfolders are removed.
    for (const char* kept : {"C:\\Windows\\Minidump", "C:\\Windows\\Minidump\\old", "C:\\Users\\me\\AppData\\Local\\CrashDumps"})
        EXPECT_TRUE(d.exists(kept)) << kept;
}

TEST(MemoryDumpsClean, AFolderNamedLikeTheFullDumpIsNotAFileToRemove)
{
    FixtureDrive d;
    // Planting a file below it makes MEMORY.DMP a folder. The clean must neither remove it nor
    // walk into it, and must not count it as a failure.
    d.file("C:\\Windows\\MEMORY.DMP\\inside.dmp", 5);
    DiskCleaner cleaner(d.fake);
    EXPECT_TRUE(cleaned(cleaner.clean_memory_dumps(), 0, 0));
    EXPECT_TRUE(d.exists("C:\\Windows\\MEMORY.DMP\\inside.dmp"));
}

// --- empty folders ---------------------------------------------------------------------

TEST(EmptyFoldersClean, RemovesOnlyTheEmptyFoldersOfTheUsersOwnArea)
{
    FixtureDrive d;
    d.add_drive('D');
    // A folder such as "b" becomes empty only when "c" inside it is gone, so the whole tree can go
    // in one clean only if the work runs from the deepest folder upwards.
    const std::vector<std::string> removed = {
        home("Projects\\a\\b\\c"), home("Projects\\a\\b"), home("Projects\\a"),  // a nested tree, in one clean
        home("Documents\\empty inside a known folder"),
        home("Music\\albums\\none yet"), home("Music\\albums"),
        home("loose"),
    };
    for (const std::string& f : removed)
        d.dir(f);
    // All of these are empty. The well-known ones must stay all the same, while "desktop2" only
    // begins like one of them.
    for (const char* known : {"Desktop", "Documents", "Downloads", "Pictures", "Music", "Videos", "Favorites",
                              "Links", "Contacts", "Searches", "Saved Games", "3D Objects", "OneDrive",
                              "OneDrive - Contoso", "desktop2"}) {
        d.dir(home(known));
    }
    // These two files keep their folders from being empty; a name that starts with a dot counts as
    // content like any other.
    d.file(home("Projects\\readme.txt"), 1);
    d.file(home("Projects\\hidden\\.keep"), 1);
    d.dir(home("Projects\\refused"));
    // The outer folder cannot become empty while "inner" is refused. It is no failure of its own,
    // so the clean reports two: "inner" and "refused".
    d.dir(home("Projects\\holds-refused\\inner"));
    d.fake.removal_refused.insert(home("Projects\\holds-refused\\inner"));
    d.fake.removal_refused.insert(home("Projects\\refused"));
    // Empty folders below AppData are left alone although they are inside the home.
    d.dir(home("AppData\\Local\\Empty"));
    d.dir(home("AppData\\Roaming\\Vendor\\App"));
    for (const char* outside : {"C:\\Users\\other\\empty", "C:\\Users\\Public\\Empty", "C:\\Empty", "D:\\Empty"})
        d.dir(outside);

    DiskCleaner cleaner(d.fake);
    // The scan counts every empty folder of every drive; the clean is narrower.
    const ScanResult scanned = cleaner.scan_empty_folders();
    ASSERT_TRUE(scanned.ok());
    EXPECT_EQ(scanned->size_mb, 0.0);

    // Removed: c, b, a, the Documents one, "none yet", albums, loose, desktop2.
    EXPECT_TRUE(cleaned(cleaner.clean_category("empty_folders"), 8, 0, 2));
    for (const std::string& f : removed)
        EXPECT_FALSE(d.exists(f)) << f;
    EXPECT_FALSE(d.exists(home("desktop2")));  // only the known names themselves are kept
    for (const char* known : {"Desktop", "Documents", "Downloads", "Pictures", "Music", "Videos", "Favorites",
                              "Links", "Contacts", "Searches", "Saved Games", "3D Objects", "OneDrive",
                              "OneDrive - Contoso"})
        EXPECT_TRUE(d.exists(home(known))) << known;
    for (const char* stays : {"Projects", "Projects\\hidden\\.keep", "Projects\\refused", "Projects\\holds-refused\\inner",
                              "AppData\\Local\\Empty", "AppData\\Roaming\\Vendor\\App"})
        EXPECT_TRUE(d.exists(home(stays))) << stays;
    for (const char* outside : {"C:\\Users\\other\\empty", "C:\\Users\\Public\\Empty", "C:\\Empty", "D:\\Empty"})
        EXPECT_TRUE(d.exists(outside)) << outside;
    EXPECT_TRUE(d.exists(kHome));
    // A second clean finds nothing more to take; the refusals stay refused.
    EXPECT_TRUE(cleaned(cleaner.clean_empty_folders(), 0, 0, 2));
}

TEST(EmptyFoldersClean, NeverRemovesAnEmptyHomeOrWorksWithoutOne)
{
    FixtureDrive d;
    DiskCleaner cleaner(d.fake);
    // The fixture's home has nothing in it, so it is an empty folder itself, and the clean must
    // not take the folder it starts from.
    EXPECT_TRUE(cleaned(cleaner.clean_empty_folders(), 0, 0));
    EXPECT_TRUE(d.exists(kHome));
    d.dir("C:\\Users\\me2\\empty");
    // With no home there is no area to work in; the clean then does nothing, and does not fall
    // back to the profiles under C:\Users.
    d.fake.set_home(std::nullopt);
    EXPECT_TRUE(cleaned(cleaner.clean_empty_folders(), 0, 0));
    EXPECT_TRUE(d.exists("C:\\Users\\me2\\empty"));
}
