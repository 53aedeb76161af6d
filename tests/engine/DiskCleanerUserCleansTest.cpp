/*
 * Plants files of known size on a fixture drive, then checks what DiskCleaner scans, removes and
 * leaves behind for software caches and memory dumps. Each full case follows one order: plant the
 * files, set read-only marks and removal faults, build the cleaner on the drive's fake platform,
 * scan, clean, and look at the drive again. The sizes are distinct powers of two, so a byte total
 * tells exactly which files were counted.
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
    struct Planted { std::string path; std::uint64_t size; bool removed; };
    // The flag says whether the clean must take the file. The entries with false are either inside
    // a location but impossible to remove, or outside all the locations.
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
    // A read-only file must still go: its 2 bytes are part of the 103 expected below.
    d.set_read_only(local("Temp\\ro.tmp"));
    d.dir(local("Temp\\already-empty"));
    // Two different ways for a removal to go wrong, each planted once, so both must show up in the
    // failure count of 2.
    d.fake.removal_refused.insert(local("Temp\\held\\refused.tmp"));
    d.fake.removal_failing.insert(local("Temp\\held\\locked.tmp"));
    DiskCleaner cleaner(d.fake);

    // What the scan reports is what the clean takes; both failures are counted.
    EXPECT_TRUE(measured(cleaner.scan_software_cache(), 7, 127));
    // 1 + 2 + 4 + 32 + 64 = 103 bytes in 5 files; the 8 and 16 byte files are the 2 failures.
    EXPECT_TRUE(cleaned(cleaner.clean_category("software_cache"), 5, 103, 2));
    for (const Planted& f : files)
        EXPECT_EQ(d.exists(f.path), !f.removed) << f.path;
    // Folders below a location go once nothing is left in them, including one that was empty from
    // the start.
    for (const char* gone : {"Temp\\one", "Temp\\already-empty", "Microsoft\\Windows\\INetCache\\IE"})
        EXPECT_FALSE(d.exists(local(gone))) << gone;
    // The locations themselves stay even when emptied, as CrashDumps is. Temp\held stays because
    // its two files do.
    for (const char* kept : {"Temp", "Temp\\held", "Microsoft\\Windows\\INetCache", "CrashDumps"})
        EXPECT_TRUE(d.exists(local(kept))) << kept;
    // A new scan finds just the two files that could not be removed: 8 + 16 = 24.
    EXPECT_TRUE(measured(cleaner.scan_software_cache(), 2, 24));
}

// --- memory dumps --------------------------------------------------------------------

TEST(MemoryDumpsClean, RemovesTheFullDumpAndTheDumpFoldersFilesKeepingTheFolders)
{
    FixtureDrive d;
    struct Planted { std::string path; std::uint64_t size; bool removed; };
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
    // 31 bytes were found and the refused file holds 8, so 23 are freed.
    EXPECT_TRUE(cleaned(cleaner.clean_category("memory_dumps"), 4, 23, 1));
    for (const Planted& f : files)
        EXPECT_EQ(d.exists(f.path), !f.removed) << f.path;
    // Unlike the software cache clean, this one keeps a subfolder it has emptied: Minidump\old
    // loses its only file and remains.
    for (const char* kept : {"C:\\Windows\\Minidump", "C:\\Windows\\Minidump\\old", "C:\\Users\\me\\AppData\\Local\\CrashDumps"})
        EXPECT_TRUE(d.exists(kept)) << kept;
}

// The full dump is looked for by a fixed path, so a folder at that path must neither be counted
// nor have its contents deleted.
TEST(MemoryDumpsClean, AFolderNamedLikeTheFullDumpIsNotAFileToRemove)
{
    FixtureDrive d;
    d.file("C:\\Windows\\MEMORY.DMP\\inside.dmp", 5);
    DiskCleaner cleaner(d.fake);
    EXPECT_TRUE(cleaned(cleaner.clean_memory_dumps(), 0, 0));
    EXPECT_TRUE(d.exists("C:\\Windows\\MEMORY.DMP\\inside.dmp"));
}
