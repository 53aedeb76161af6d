// Moving what the user picked on the space map into the recycle bin: what
// may go at all, the look at each file right before it goes, the journal.
#include "CleanJournal.h"
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "MapRemover.h"
#include "RemovalGate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

using Outcome = MapRemover::Outcome;

// A file that cannot be opened gives an empty list, so a test that only looks for the absence of a
// text should also look for a line that must be there.
std::vector<std::string> journal_lines(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class MapRemoverTest : public ::testing::Test {
protected:
    MapRemoverTest()
    {
        // The bin starts out empty but present, since a test reads its items back to see what
        // arrived there.
        drive.fake.recycle_bin_items = std::vector<RecycleBinItem>{};
        drive.fake.set_home(std::string(FixtureDrive::kHome));
        drive.fake.set_env("SystemDrive", std::string("C:"));
    }

    // A file as the size tree saw it: its size and time read off the disk,
    // the time kept in Windows' steps of 100 ns as the tree keeps it.
    MapRemover::Item file_item(const std::string& path)
    {
        const auto info = drive.fake.file_info(path);
        // ASSERT cannot be used in a function that returns a value, so a missing file is reported
        // here and the item is then filled with zeros.
        EXPECT_TRUE(info.ok()) << path;
        MapRemover::Item item;
        item.path = path;
        item.size = info ? info->size : 0;
        item.allocated = item.size;
        // The round trip through ticks drops what is finer than 100 ns: 250000042 ns on the disk
        // becomes 250000000 in the item. The remover must still take such a file as unchanged.
        item.mtime = info ? FileTime::from_windows_ticks(info->mtime.windows_ticks().value()) : FileTime{};
        return item;
    }
    // Carries no size or time, because a folder's fate in these tests depends on what it is and on
    // what is still inside it.
    static MapRemover::Item folder_item(const std::string& path)
    {
        MapRemover::Item item;
        item.path = path;
        item.folder = true;
        return item;
    }

    // Runs the items through a fresh remover on the shared gate, so exclusions and a journal set
    // on the gate beforehand apply. The outcomes are in the order the remover reports them, which
    // the tests match with the order of the items.
    std::vector<Outcome> remove(const std::vector<MapRemover::Item>& items, MapRemover::Summary* summary = nullptr)
    {
        std::vector<Outcome> outcomes;
        MapRemover remover(gate);
        const auto s = remover.remove(items, [&](const MapRemover::ItemResult& r) { outcomes.push_back(r.outcome); });
        if (summary)
            *summary = s;
        return outcomes;
    }

    FixtureDrive drive;
    // Has to be declared after the drive: members are built in order of declaration, and the gate
    // is given the drive's fake platform.
    RemovalGate gate{drive.fake};
};

}  // namespace

TEST_F(MapRemoverTest, WhatMayGoByHand)
{
    drive.add_drive('D');
    // One of these lies outside the user's profile, so the refusals for D:\Archive and the
    // Pictures in it can come only from this list and not from the usual place of such folders.
    drive.fake.known.personal = {"C:\\Users\\me\\Documents", "D:\\Archive\\Pictures"};
    drive.dir("C:\\Users\\me\\Documents\\old project");
    drive.dir("D:\\Pictures");
    drive.dir("D:\\Archive\\Pictures");
    DiskCleaner cleaner(drive.fake);
    struct Case {
        const char* path;
        bool folder;
        bool refused;
    };
    // Several cases come in pairs that mark where a rule ends. Documents itself stays but a
    // project inside it may go; AppData stays but a file in its Temp folder may go; Windows at the
    // root of D: stays but one under D:\Data may go. The archive path in lower case shows that
    // letter case makes no difference.
    const Case cases[] = {
        {"C:\\Windows\\System32\\kernel32.dll", false, true},
        {"C:\\Windows", true, true},
        {"C:\\Program Files\\App", true, true},
        {"C:\\ProgramData\\App\\cache.bin", false, true},
        {"C:\\$Recycle.Bin\\S-1-5\\$RABC.txt", false, true},
        {"D:\\System Volume Information\\x", false, true},
        {"C:\\Users", true, true},
        {"C:\\Users\\me", true, true},
        {"C:\\Users\\other", true, true},
        {"C:\\Users\\me\\AppData", true, true},
        {"C:\\Users\\me\\Documents", true, true},
        {"d:\\archive\\pictures", true, true},
        {"D:\\Pictures", true, false},  // only named like one
        {"D:\\", true, true},
        {"D:\\Archive", true, true},  // it holds the Pictures the system names
        {"C:\\Users\\me\\Documents\\old project", true, false},
        {"C:\\Users\\me\\Documents\\big.iso", false, false},
        {"C:\\Users\\me\\AppData\\Local\\Temp\\setup.tmp", false, false},
        {"D:\\Games", true, false},
        {"D:\\Windows", true, true},  // another drive's system folder is no user's
        {"D:\\Data\\Windows", true, false},  // a folder of that name deeper down is
    };
    for (const Case& c : cases) {
        // The answer holds the reason when the removal is refused and is empty when the item may
        // go, so the reason is printed if a case fails.
        const auto refusal = cleaner.map_removal_refusal(c.path, c.folder);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.path << (refusal ? ": " + *refusal : std::string());
    }
}

TEST_F(MapRemoverTest, AFolderThatHoldsAKnownFolderStaysThoughItLiesInsideOne)
{
    // A work OneDrive that backs up Desktop and Documents, and a Pictures
    // folder the user moved into Documents: the folders above them are the
    // user's, and still hold what the system keeps for the user.
    const std::string work = "C:\\Users\\me\\OneDrive - Contoso";
    drive.fake.known.personal = {work + "\\Desktop", work + "\\Documents", "C:\\Users\\me\\Documents",
                                 "C:\\Users\\me\\Documents\\media\\Pictures"};
    DiskCleaner cleaner(drive.fake);
    struct Case {
        std::string path;
        bool folder;
        bool refused;
    };
    // Two rules meet here: what lies inside a known folder may go, but a folder that holds a known
    // one may not, and the second wins. The media folder lies in Documents, which alone would let
    // it go, yet it stays because Pictures is below it. Its neighbour 2019 holds no known folder
    // and may go.
    const Case cases[] = {
        {work, true, true},
        {work + "\\Shared", true, false},
        {work + "\\report.docx", false, false},
        {"C:\\Users\\me\\Documents\\media", true, true},
        {"C:\\Users\\me\\Documents\\media\\2019", true, false},
        {"C:\\Users\\me\\Documents\\media\\Pictures", true, true},
        {"C:\\Users\\me\\Documents\\media\\Pictures\\2019", true, false},
    };
    for (const Case& c : cases) {
        const auto refusal = cleaner.map_removal_refusal(c.path, c.folder);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.path << (refusal ? ": " + *refusal : std::string());
    }
}

TEST_F(MapRemoverTest, EachFileIsLookedAtRightBeforeItGoes)
{
    const std::string dir = "C:\\Users\\me\\Videos\\old";
    drive.file(dir + "\\same.mp4", 300);
    drive.file(dir + "\\grown.mp4", 300);
    drive.file(dir + "\\touched.mp4", 300);
    drive.file(dir + "\\touched again.mp4", 300);
    drive.file(dir + "\\gone.mp4", 300);
    drive.file(dir + "\\became a link.mp4", 300);
    drive.dir("C:\\elsewhere");
    // Has the same 300 bytes as the file that a link to it will replace, so a size read through
    // the link would not give the exchange away.
    drive.file("C:\\elsewhere\\keep.mp4", 300);
    std::vector<MapRemover::Item> items;
    // Each file's time given to the nanosecond, not a multiple of 100 ns
    // (on Linux it stays so on the disk; Windows keeps 100 ns steps).
    for (const char* name : {"same.mp4", "grown.mp4", "touched.mp4", "touched again.mp4", "gone.mp4"})
        drive.set_mtime(dir + "\\" + name, FileTime{1700000000, 250000042});
    for (const char* name :
         {"same.mp4", "grown.mp4", "touched.mp4", "touched again.mp4", "gone.mp4", "became a link.mp4"})
        items.push_back(file_item(dir + "\\" + name));
    // In the order of the items: only the first file is as it was recorded. The last entry is the
    // folder, added further down, which stays because files that were left are still in it.
    std::vector<Outcome> expected{Outcome::Moved,   Outcome::Changed, Outcome::Changed, Outcome::Changed,
                                  Outcome::Changed, Outcome::Changed, Outcome::FolderKept};
    // What happened between the scan and the move.
    drive.file(dir + "\\grown.mp4", 301);
    // Writing the file again also gave it a new time. Putting the recorded one back leaves 301
    // bytes against 300 as the sole difference.
    drive.set_mtime(dir + "\\grown.mp4", items[1].mtime);  // only the size tells
    // The time goes back by five seconds, so the check has to notice a difference and not just a
    // newer time.
    drive.set_mtime(dir + "\\touched.mp4", FileTime{items[2].mtime.seconds - 5, 0});
    // Written again within the same second: only the part of it tells.
    drive.set_mtime(dir + "\\touched again.mp4", FileTime{1700000000, 750000042});
    std::filesystem::remove(drive.native(dir + "\\gone.mp4"));
    std::filesystem::remove(drive.native(dir + "\\became a link.mp4"));
    std::error_code no_link;  // Wine 8 can make none: then that file is simply gone
    std::filesystem::create_symlink(drive.native("C:\\elsewhere\\keep.mp4"), drive.native(dir + "\\became a link.mp4"),
                                    no_link);
    // Comes after its files, since a folder can only be found empty once they have been dealt
    // with.
    items.push_back(folder_item(dir));

    MapRemover::Summary summary;
    const auto outcomes = remove(items, &summary);
    EXPECT_EQ(outcomes, expected);
    EXPECT_EQ(summary.moved, 1);
    EXPECT_EQ(summary.moved_bytes, 300u);
    // Counts the five changed files. The folder that was kept is not among them, though it was
    // also an item.
    EXPECT_EQ(summary.left, 5);
    EXPECT_EQ(summary.folders_removed, 0);
    EXPECT_FALSE(drive.exists(dir + "\\same.mp4"));
    EXPECT_TRUE(drive.exists(dir + "\\grown.mp4"));
    EXPECT_TRUE(drive.exists(dir + "\\touched.mp4"));
    EXPECT_TRUE(drive.exists(dir + "\\touched again.mp4"));
    EXPECT_TRUE(drive.exists("C:\\elsewhere\\keep.mp4"));
    if (!no_link)
        EXPECT_TRUE(std::filesystem::is_symlink(drive.native(dir + "\\became a link.mp4")));
    // An ASSERT, because front() on an empty list below would be undefined behaviour.
    ASSERT_EQ(drive.fake.recycle_bin_items->size(), 1u);
    EXPECT_EQ(drive.fake.recycle_bin_items->front().path, dir + "\\same.mp4");
}

TEST_F(MapRemoverTest, AFolderGoesWhenItsFilesHaveGoneAndNotBefore)
{
    const std::string top = "C:\\Users\\me\\Downloads\\project";
    drive.file(top + "\\a.zip", 10);
    drive.file(top + "\\sub\\b.zip", 20);
    drive.file(top + "\\locked\\c.zip", 30);
    drive.dir("C:\\target");
    drive.file("C:\\target\\precious.doc", 5);
    // Wine 8 can make no folder link: the rest holds without it.
    const bool linked = drive.dir_link(top + "\\link to target", "C\\target");
    // Makes the bin turn down this one file, which is otherwise unchanged, so its outcome is
    // Refused and not Changed.
    drive.fake.recycle_refused.insert(top + "\\locked\\c.zip");
    // As the plan lists them: files, then folders deepest first; the link
    // is not in it, never touched.
    const std::vector<MapRemover::Item> items = {
        file_item(top + "\\a.zip"), file_item(top + "\\sub\\b.zip"), file_item(top + "\\locked\\c.zip"),
        folder_item(top + "\\sub"),  folder_item(top + "\\locked"),   folder_item(top)};
    const auto outcomes = remove(items);
    // Once b.zip has moved, sub is empty and goes. The refused c.zip keeps locked in place, and
    // locked in turn keeps the top folder, whether or not the link could be made.
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Moved, Outcome::Moved, Outcome::Refused, Outcome::FolderGone,
                                              Outcome::FolderKept, Outcome::FolderKept}));
    EXPECT_FALSE(drive.exists(top + "\\sub"));
    EXPECT_TRUE(drive.exists(top + "\\locked\\c.zip"));
    EXPECT_TRUE(drive.exists("C:\\target\\precious.doc"));
    if (linked)
        EXPECT_TRUE(std::filesystem::is_symlink(drive.native(top + "\\link to target")));
}

TEST_F(MapRemoverTest, AFolderThatIsALinkNowStays)
{
    drive.dir("C:\\target");
    drive.file("C:\\target\\precious.doc", 5);
    if (!drive.dir_link("C:\\Users\\me\\old", "C\\target"))
        GTEST_SKIP() << "this system can make no folder link (Wine 8 cannot)";
    // The item says folder, as if the scan had seen a real one, while the disk now has a link in
    // its place. Neither the link nor what it points to may be touched.
    EXPECT_EQ(remove({folder_item("C:\\Users\\me\\old")}), std::vector<Outcome>{Outcome::FolderKept});
    EXPECT_TRUE(drive.exists("C:\\target\\precious.doc"));
    EXPECT_TRUE(std::filesystem::is_symlink(drive.native("C:\\Users\\me\\old")));
}

TEST_F(MapRemoverTest, TheGateKeepsWhatIsKeptAndTheJournalSaysWhatWent)
{
    const std::string dir = "C:\\Users\\me\\Music";
    drive.file(dir + "\\a.mp3", 100);
    drive.file(dir + "\\kept.mp3", 200);
    const std::filesystem::path program = drive.tree.native(FixtureDrive::kProgramFolder);
    // The clock is pinned so that the journal does not depend on when the test runs.
    auto journal = CleanJournal::open(drive.fake, program.u8string(), pinned_clock(0));
    ASSERT_TRUE(journal.ok());
    // The gate gets a bare pointer, while the journal is a local of this test and is destroyed
    // before the fixture's gate. That is why the pointer is taken back once the clean has ended.
    gate.set_journal(journal->get());
    gate.set_exclusions({dir + "\\kept.mp3"});
    (*journal)->begin_clean("C:\\", {"空间分布"});
    const auto outcomes = remove({file_item(dir + "\\a.mp3"), file_item(dir + "\\kept.mp3")});
    (*journal)->end_clean();
    gate.set_journal(nullptr);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Moved, Outcome::Refused}));
    EXPECT_TRUE(drive.exists(dir + "\\kept.mp3"));
    // The journal object is still alive at this point, so the lines must have reached the file
    // without waiting for it to be closed.
    const auto lines = journal_lines(program / CleanJournal::kFileName);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[移至回收站] 文件 100 字节 | " + dir + "\\a.mp3"), lines.end());
    // The refused file may not turn up in any line, not even as a failure. The search for a.mp3
    // above ensures that this loop does not pass on an empty journal.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("kept.mp3"), std::string::npos) << line;
}

TEST_F(MapRemoverTest, AStopLeavesTheRestUntried)
{
    drive.file("C:\\Users\\me\\a.bin", 1);
    drive.file("C:\\Users\\me\\b.bin", 1);
    std::atomic<bool> cancel{false};
    // Used directly because the fixture's helper passes no cancel flag.
    MapRemover remover(gate);
    std::vector<Outcome> outcomes;
    const auto items = std::vector<MapRemover::Item>{file_item("C:\\Users\\me\\a.bin"), file_item("C:\\Users\\me\\b.bin")};
    remover.remove(items, [&](const MapRemover::ItemResult& r) {
        outcomes.push_back(r.outcome);
        // Raised from inside the report on the first file, so the flag must be looked at again
        // before the second. That one is still reported, as Canceled, and each item thus gets an
        // outcome.
        cancel = true;
    }, &cancel);
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Moved, Outcome::Canceled}));
    EXPECT_TRUE(drive.exists("C:\\Users\\me\\b.bin"));
}
