#include "AppendFile.h"
#include "CleanJournal.h"
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "RemovalGate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;

namespace {

std::string read_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (const std::string& l : lines) {
        if (l == wanted)
            return true;
    }
    return false;
}

int lines_starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return n;
}

class CleanJournalTest : public ::testing::Test {
protected:
    FixtureDrive drive;

    std::filesystem::path program_folder() const { return drive.tree.native(FixtureDrive::kProgramFolder); }
    std::filesystem::path journal_file() const { return program_folder() / "cleaner.log"; }

    std::unique_ptr<CleanJournal> open_journal()
    {
        auto journal = CleanJournal::open(drive.fake, program_folder().u8string(), pinned_clock(0));
        EXPECT_TRUE(journal.ok()) << (journal.ok() ? "" : journal.error().text());
        return journal.ok() ? std::move(journal.value()) : nullptr;
    }
};

}  // namespace

// A clean through the journaling platform: each removed file with its size,
// each emptied folder, each file that could not go with its reason; a
// folder the system keeps because it still holds something is no failure.
TEST_F(CleanJournalTest, RecordsEveryRemovalAndFailureOfAClean)
{
    drive.file("C:\\Windows\\Temp\\a.tmp", 100);
    drive.file("C:\\Windows\\Temp\\sub\\b.tmp", 200);
    drive.file("C:\\Windows\\Temp\\busy\\locked.tmp", 300);
    drive.fake.removal_failing.insert("C:\\Windows\\Temp\\busy\\locked.tmp");

    RemovalGate gate(drive.fake);
    DiskCleaner cleaner(gate);
    std::ostringstream console;
    cleaner.set_console(console);
    auto journal = open_journal();
    ASSERT_TRUE(journal);
    gate.set_journal(journal.get());
    journal->begin_clean("C:\\", {"📁 临时文件"});
    const CleanResult result = cleaner.clean_temp_files();
    journal->category_done("📁 临时文件");
    journal->end_clean();
    gate.set_journal(nullptr);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(journal->write_error());

    const auto lines = lines_of(read_text(journal_file()));
    EXPECT_TRUE(has_line(lines, "[删除] 文件 100 字节 | C:\\Windows\\Temp\\a.tmp"));
    EXPECT_TRUE(has_line(lines, "[删除] 文件 200 字节 | C:\\Windows\\Temp\\sub\\b.tmp"));
    EXPECT_TRUE(has_line(lines, "[删除] 文件夹 | C:\\Windows\\Temp\\sub"));
    EXPECT_TRUE(has_line(lines,
                         "[失败] C:\\Windows\\Temp\\busy\\locked.tmp | The process cannot access the file because "
                         "it is being used by another process."));
    EXPECT_EQ(lines_starting(lines, "[删除] "), 3);
    EXPECT_EQ(lines_starting(lines, "[失败] "), 1) << "the folder kept for its locked file is no failure";
    EXPECT_TRUE(has_line(lines, "[小计] 📁 临时文件: 删除 2 个文件，0.00 MB (300 字节)，文件夹 1 个，失败 1 个"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().rfind("==== ", 0), 0u);
    EXPECT_NE(lines.front().find("开始清理 C:\\  项目: 📁 临时文件"), std::string::npos);
    EXPECT_NE(lines.back().find("清理结束  共删除 2 个文件，0.00 MB (300 字节)，文件夹 1 个，失败 1 个"),
              std::string::npos);
    EXPECT_TRUE(drive.exists("C:\\Windows\\Temp\\busy\\locked.tmp"));
    EXPECT_FALSE(drive.exists("C:\\Windows\\Temp\\a.tmp"));
}

// Emptying the bin names each item it held, with the size the bin gave, as
// an item of the bin: the document itself was deleted before.
TEST_F(CleanJournalTest, RecordsTheItemsOfAnEmptiedBin)
{
    drive.fake.recycle_bin_items = std::vector<RecycleBinItem>{{"C:\\$Recycle.Bin\\S-1\\$RA1.txt", 42},
                                                               {"C:\\$Recycle.Bin\\S-1\\$RB2", std::nullopt},
                                                               {"C:\\$Recycle.Bin\\S-1\\$RC3", 7}};
    drive.fake.recycle_bin_kept.insert("C:\\$Recycle.Bin\\S-1\\$RC3");
    RemovalGate gate(drive.fake);
    DiskCleaner cleaner(gate);
    auto journal = open_journal();
    ASSERT_TRUE(journal);
    gate.set_journal(journal.get());
    ASSERT_TRUE(cleaner.clean_recycle_bin().ok());
    journal->category_done("bin");
    journal.reset();

    const auto lines = lines_of(read_text(journal_file()));
    EXPECT_TRUE(has_line(lines, "[删除] 回收站项目 42 字节 | 回收站中 C:\\$Recycle.Bin\\S-1\\$RA1.txt"));
    EXPECT_TRUE(has_line(lines, "[删除] 回收站项目 大小未知 | 回收站中 C:\\$Recycle.Bin\\S-1\\$RB2"));
    EXPECT_EQ(lines_starting(lines, "[失败] 回收站项目 | 回收站中 C:\\$Recycle.Bin\\S-1\\$RC3 | "), 1);
    EXPECT_EQ(lines_starting(lines, "[删除] "), 2);
    EXPECT_TRUE(has_line(lines, "[小计] bin: 删除 2 个文件，0.00 MB (42 字节)，失败 1 个"));
}

// A folder of the bin is said to be one: the line must not read as a file.
TEST_F(CleanJournalTest, AFolderOfTheBinIsJournaledAsAFolder)
{
    drive.fake.recycle_bin_items = std::vector<RecycleBinItem>{
        {"C:\\$Recycle.Bin\\S-1\\$RA1", 9000, std::string("C:\\Users\\me\\trip"), true},
        {"C:\\$Recycle.Bin\\S-1\\$RB2.txt", 5, std::string("C:\\Users\\me\\a.txt"), false}};
    RemovalGate gate(drive.fake);
    DiskCleaner cleaner(gate);
    auto journal = open_journal();
    ASSERT_TRUE(journal);
    gate.set_journal(journal.get());
    ASSERT_TRUE(cleaner.clean_recycle_bin().ok());
    journal->category_done("bin");
    journal.reset();
    const auto lines = lines_of(read_text(journal_file()));
    EXPECT_TRUE(has_line(lines, "[删除] 回收站项目 文件夹 9000 字节 | 原位置 C:\\Users\\me\\trip | 回收站中 "
                                "C:\\$Recycle.Bin\\S-1\\$RA1"));
    EXPECT_TRUE(has_line(lines, "[删除] 回收站项目 5 字节 | 原位置 C:\\Users\\me\\a.txt | 回收站中 "
                                "C:\\$Recycle.Bin\\S-1\\$RB2.txt"));
    // Both are items of the bin, counted as such.
    EXPECT_TRUE(has_line(lines, "[小计] bin: 删除 2 个文件，0.01 MB (9005 字节)，失败 0 个"));
}

// An emptied bin item is named where it was before it was deleted, when the
// bin says so: that is the name its owner will look for.
TEST_F(CleanJournalTest, NamesEmptiedBinItemsByTheirOriginalPlace)
{
    drive.fake.recycle_bin_items = std::vector<RecycleBinItem>{
        {"C:\\$Recycle.Bin\\S-1\\$RA1.txt", 42, std::string("C:\\Users\\me\\报告.txt")},
        {"C:\\$Recycle.Bin\\S-1\\$RB2", 5, std::nullopt},
        {"D:\\$Recycle.Bin\\S-1\\$RC3.iso", 7, std::string("D:\\old\\disk.iso")},
        // One file deleted twice: two items of one original place, told
        // apart by their places in the bin.
        {"C:\\$Recycle.Bin\\S-1\\$RD4.txt", 3, std::string("C:\\Users\\me\\draft.txt")},
        {"C:\\$Recycle.Bin\\S-1\\$RE5.txt", 4, std::string("C:\\Users\\me\\draft.txt")}};
    drive.fake.recycle_bin_kept = {"D:\\$Recycle.Bin\\S-1\\$RC3.iso", "C:\\$Recycle.Bin\\S-1\\$RE5.txt"};
    RemovalGate gate(drive.fake);
    DiskCleaner cleaner(gate);
    auto journal = open_journal();
    ASSERT_TRUE(journal);
    gate.set_journal(journal.get());
    ASSERT_TRUE(cleaner.clean_recycle_bin().ok());
    journal.reset();

    const auto lines = lines_of(read_text(journal_file()));
    EXPECT_TRUE(has_line(
        lines, "[删除] 回收站项目 42 字节 | 原位置 C:\\Users\\me\\报告.txt | 回收站中 C:\\$Recycle.Bin\\S-1\\$RA1.txt"));
    EXPECT_TRUE(has_line(lines, "[删除] 回收站项目 5 字节 | 回收站中 C:\\$Recycle.Bin\\S-1\\$RB2"));
    EXPECT_EQ(lines_starting(lines, "[失败] 回收站项目 | 原位置 D:\\old\\disk.iso | 回收站中 D:\\$Recycle.Bin\\S-1\\$RC3.iso | "),
              1);
    EXPECT_TRUE(has_line(
        lines, "[删除] 回收站项目 3 字节 | 原位置 C:\\Users\\me\\draft.txt | 回收站中 C:\\$Recycle.Bin\\S-1\\$RD4.txt"));
    EXPECT_EQ(lines_starting(lines, "[失败] 回收站项目 | 原位置 C:\\Users\\me\\draft.txt | 回收站中 C:\\$Recycle.Bin\\S-1\\$RE5.txt | "),
              1);
    EXPECT_EQ(lines_starting(lines, "[删除] "), 3);
    // Nothing reads as if the document itself went now.
    EXPECT_EQ(lines_starting(lines, "[删除] 文件 "), 0);
}

// When the bins cannot be listed whole, before or after emptying, an item
// missing from a listing has not gone for that: no item is named, and the
// system's own counts are written with the reason, adding up to what the
// clean reports.
TEST_F(CleanJournalTest, AnEmptiedBinThatCannotBeListedIsCountedNotNamed)
{
    struct Case {
        const char* what;
        bool listing_fails_after;
        std::vector<std::string> unreadable;
        std::int64_t failed;  // the kept item, and each bin that could not be read
    };
    const Case cases[] = {
        {"the listing after emptying fails", true, {}, 1},
        {"a bin cannot be read", false, {"D:\\$Recycle.Bin"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(journal_file());
        drive.fake.recycle_bin_list_fails = false;
        drive.fake.recycle_bin_items = std::vector<RecycleBinItem>{
            {"C:\\$Recycle.Bin\\S-1\\$RA1.txt", 40, std::string("C:\\Users\\me\\a.txt")},
            {"C:\\$Recycle.Bin\\S-1\\$RB2", 2, std::nullopt},
            {"C:\\$Recycle.Bin\\S-1\\$RC3", 7, std::nullopt}};
        drive.fake.recycle_bin_kept = {"C:\\$Recycle.Bin\\S-1\\$RC3"};
        drive.fake.recycle_bin_unreadable = c.unreadable;
        drive.fake.after_recycle_bin_emptied = [this, &c] { drive.fake.recycle_bin_list_fails = c.listing_fails_after; };
        RemovalGate gate(drive.fake);
        DiskCleaner cleaner(gate);
        std::ostringstream console;
        cleaner.set_console(console);
        auto journal = open_journal();
        ASSERT_TRUE(journal);
        gate.set_journal(journal.get());
        const CleanResult cleaned = cleaner.clean_recycle_bin();
        journal->category_done("bin");
        journal.reset();
        ASSERT_TRUE(cleaned.ok());
        EXPECT_EQ(cleaned->cleaned_count, 2);
        EXPECT_EQ(cleaned->failed, c.failed);

        const auto lines = lines_of(read_text(journal_file()));
        EXPECT_EQ(lines_starting(lines, "[删除] 回收站项目 2 个，42 字节 | 无法逐项列出: "), 1) << read_text(journal_file());
        EXPECT_EQ(lines_starting(lines, "[失败] 回收站项目 " + std::to_string(c.failed) + " 个未能删除 | 无法逐项列出: "), 1);
        EXPECT_EQ(lines_starting(lines, "[删除] "), 1) << "no item named as gone";
        EXPECT_EQ(lines_starting(lines, "[失败] "), 1);
        EXPECT_TRUE(has_line(lines, "[小计] bin: 删除 2 个文件，0.00 MB (42 字节)，失败 " + std::to_string(c.failed) + " 个"));
    }
}

// A journal past the limit at the start of a clean is set aside as
// "cleaner.log.1", replacing the one before; one at the limit is kept.
TEST_F(CleanJournalTest, SetsALongJournalAsideAtTheStart)
{
    struct Case {
        std::uint64_t size;
        bool rotated;
    };
    const Case cases[] = {{CleanJournal::kRotateAtBytes, false}, {CleanJournal::kRotateAtBytes + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::filesystem::remove(journal_file());
        {
            std::ofstream(program_folder() / "cleaner.log.1", std::ios::binary) << "older\n";
            std::ofstream old(journal_file(), std::ios::binary);
            old << std::string(c.size, 'x');
        }
        auto journal = open_journal();
        ASSERT_TRUE(journal);
        journal->begin_clean("C:\\", {"x"});
        journal.reset();
        const std::uintmax_t now = std::filesystem::file_size(journal_file());
        if (c.rotated) {
            EXPECT_LT(now, 1000u);
            EXPECT_EQ(std::filesystem::file_size(program_folder() / "cleaner.log.1"), c.size);
        } else {
            EXPECT_GT(now, c.size);
            EXPECT_EQ(read_text(program_folder() / "cleaner.log.1"), "older\n");
        }
    }
}

// A clean that goes on writing while another one starts and sets the
// long journal aside writes on into the new journal, not into the one set
// aside (where nobody would look for the rest of its record).
TEST_F(CleanJournalTest, AWriterFollowsTheNameWhenAnotherSetsTheFileAside)
{
    {
        std::ofstream history(journal_file(), std::ios::binary);
        history << std::string(CleanJournal::kRotateAtBytes, 'h');
    }
    auto first = open_journal();  // at the limit: kept
    ASSERT_TRUE(first);
    first->removed_file("C:\\first-before", 1);  // now past it
    auto second = open_journal();                 // sets it aside
    ASSERT_TRUE(second);
    first->removed_file("C:\\first-after", 1);
    second->removed_file("C:\\second", 1);
    EXPECT_FALSE(first->write_error());
    EXPECT_FALSE(second->write_error());
    first.reset();
    second.reset();

    const std::string set_aside = read_text(program_folder() / "cleaner.log.1");
    ASSERT_GE(set_aside.size(), CleanJournal::kRotateAtBytes);
    EXPECT_TRUE(set_aside.compare(0, CleanJournal::kRotateAtBytes, std::string(CleanJournal::kRotateAtBytes, 'h')) == 0);
    EXPECT_EQ(set_aside.substr(CleanJournal::kRotateAtBytes), "[删除] 文件 1 字节 | C:\\first-before\n");
    EXPECT_EQ(read_text(journal_file()),
              "[删除] 文件 1 字节 | C:\\first-after\n[删除] 文件 1 字节 | C:\\second\n");
}

// Cleans that write at once, each through a journal of its own (as two
// windows, or a window and sorvane-cli, do), past the limit at the start:
// exactly one sets the file aside, so "cleaner.log.1" keeps the whole
// history, and every line of the new file is one clean's line, whole. On
// Windows this holds by the lock every write is made under: Wine, unlike the
// system, lets two handles' appends land at the same place.
TEST_F(CleanJournalTest, CleansAtOnceKeepTheHistoryAndWholeLines)
{
    constexpr int kCleans = 4;
    constexpr int kLines = 400;
    constexpr std::size_t kLength = 3000;
    const std::string history(CleanJournal::kRotateAtBytes + 1, 'h');
    std::ofstream(journal_file(), std::ios::binary) << history;
    const auto path_of = [](int clean) { return "C:\\" + std::string(kLength, static_cast<char>('a' + clean)); };

    std::vector<std::thread> cleans;
    std::vector<std::string> failures(kCleans);
    for (int c = 0; c < kCleans; ++c)
        cleans.emplace_back([&, c] {
            auto journal = CleanJournal::open(drive.fake, program_folder().u8string(), pinned_clock(0));
            if (!journal) {
                failures[c] = journal.error().text();
                return;
            }
            for (int i = 0; i < kLines; ++i)
                journal.value()->removed_file(path_of(c), 1);
            if (journal.value()->write_error())
                failures[c] = journal.value()->write_error()->text();
        });
    for (std::thread& t : cleans)
        t.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");

    EXPECT_TRUE(read_text(program_folder() / "cleaner.log.1") == history) << "the history was lost or mixed";
    std::map<std::string, int> seen;
    for (const std::string& line : lines_of(read_text(journal_file())))
        ++seen[line];
    std::map<std::string, int> expected;
    for (int c = 0; c < kCleans; ++c)
        expected["[删除] 文件 1 字节 | " + path_of(c)] = kLines;
    EXPECT_TRUE(seen == expected) << seen.size() << " distinct lines, where every line should be one clean's whole";
}

// Every writer waits its turn for the journal's lock, but not forever: one
// that another program holds on to stops the journal (said once), never the
// clean.
TEST_F(CleanJournalTest, ALockHeldTooLongStopsTheJournalNotTheClean)
{
    auto holder = drive.fake.open_append_file(program_folder().u8string(), "cleaner.log");
    ASSERT_TRUE(holder.ok()) << holder.error().text();
    const auto held = (*holder)->try_lock();
    ASSERT_TRUE(held.ok() && *held);

    auto journal = CleanJournal::open(drive.fake, program_folder().u8string(), pinned_clock(0),
                                      std::chrono::milliseconds(100));
    ASSERT_TRUE(journal.ok()) << journal.error().text();
    ASSERT_TRUE(journal.value()->write_error());
    EXPECT_NE(journal.value()->write_error()->message.find("lock"), std::string::npos)
        << journal.value()->write_error()->text();
    journal.value()->removed_file("C:\\a", 1);
    journal.value()->end_clean();
    journal.value().reset();
    EXPECT_EQ(read_text(journal_file()), "");

    // Once it is let go, the next clean writes again.
    (*holder)->unlock();
    auto next = open_journal();
    ASSERT_TRUE(next);
    next->removed_file("C:\\b", 1);
    EXPECT_FALSE(next->write_error());
    next.reset();
    EXPECT_EQ(read_text(journal_file()), "[删除] 文件 1 字节 | C:\\b\n");
}

// Where a clean's journal goes: the program's folder when this process may
// write there (a portable copy), else the user's own folder of the program
// (an install under Program Files run without elevation), made when missing.
// A name in the program's folder taken by something else than a file is
// told, not walked around.
TEST_F(CleanJournalTest, GoesToTheProgramFolderOrElseTheUsersOwn)
{
    enum class Expect { Program, Own, None };
    struct Case {
        const char* name;
        bool program_refused;
        bool own_known;
        bool taken_by_folder;
        Expect expect;
    };
    const Case cases[] = {
        {"program folder writable", false, true, false, Expect::Program},
        {"program folder refuses files", true, true, false, Expect::Own},
        {"refused, and no folder of the user's", true, false, false, Expect::None},
        {"name taken by a folder", false, true, true, Expect::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureDrive fresh;
        const std::filesystem::path program = fresh.tree.native(FixtureDrive::kProgramFolder);
        const std::filesystem::path own = fresh.tree.native("state") / "sorvane";  // not there yet
        fresh.fake.program_folder = program.u8string();
        if (c.program_refused)
            fresh.fake.append_refused.insert(program.u8string());
        if (c.own_known)
            fresh.fake.user_data_folder = own.u8string();
        if (c.taken_by_folder)
            std::filesystem::create_directory(program / "cleaner.log");

        std::vector<std::string> told;
        const auto tell = [&told](const SysError& e) { told.push_back(e.text()); };
        auto journal = CleanJournal::open_for_clean(fresh.fake, tell);
        if (journal)
            journal->removed_file("C:\\a", 1);
        journal.reset();

        const bool in_program = std::filesystem::is_regular_file(program / "cleaner.log");
        const bool in_own = std::filesystem::exists(own / "cleaner.log");
        EXPECT_EQ(in_program, c.expect == Expect::Program);
        EXPECT_EQ(in_own, c.expect == Expect::Own);
        EXPECT_EQ(std::filesystem::exists(own), c.expect == Expect::Own) << "made only when it is used";
        if (c.expect == Expect::None) {
            EXPECT_EQ(told.size(), 1u);
        } else {
            EXPECT_TRUE(told.empty()) << told.front();
            const std::filesystem::path file = (c.expect == Expect::Program ? program : own) / "cleaner.log";
            EXPECT_EQ(read_text(file), "[删除] 文件 1 字节 | C:\\a\n");
        }
    }
}

// A journal that cannot be opened is an error for the caller to report;
// it leaves nothing behind.
TEST_F(CleanJournalTest, CannotBeOpenedWhereNoFileCanBe)
{
    const auto missing = CleanJournal::open(drive.fake, (program_folder() / "no such folder").u8string());
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().text().empty());

    std::filesystem::create_directory(journal_file());  // "cleaner.log" taken by a folder
    const auto taken = CleanJournal::open(drive.fake, program_folder().u8string());
    EXPECT_FALSE(taken.ok());
}

// Whoever opens the journal for a clean hears of a failure once, whether
// the journal cannot be opened at all or its writes stop reaching the file.
TEST_F(CleanJournalTest, TellsItsOpenerOfTheFirstFailureOnly)
{
    std::vector<std::string> told;
    const auto tell = [&told](const SysError& e) { told.push_back(e.text()); };

    drive.fake.program_folder = (program_folder() / "no such folder").u8string();
    EXPECT_EQ(CleanJournal::open_for_clean(drive.fake, tell), nullptr);
    ASSERT_EQ(told.size(), 1u);

    // A disk that takes no byte: the journal opens, and every write fails.
    told.clear();
    drive.fake.program_folder = program_folder().u8string();
    drive.fake.append_failing.insert(program_folder().u8string());
    auto journal = CleanJournal::open_for_clean(drive.fake, tell);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(told.empty());
    journal->begin_clean("C:\\", {"x"});
    journal->removed_file("C:\\a", 1);
    journal->end_clean();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("cleaner.log"), std::string::npos) << told[0];  // names the file
    EXPECT_TRUE(journal->write_error());
}

// The program may lie in a folder with any name the user gave it.
TEST_F(CleanJournalTest, OpensInAFolderWithANameNoOtherToolExpects)
{
    const std::filesystem::path folder = program_folder() / std::filesystem::u8path("清理 程序 😀");
    std::filesystem::create_directory(folder);
    auto journal = CleanJournal::open(drive.fake, folder.u8string(), pinned_clock(0));
    ASSERT_TRUE(journal.ok()) << journal.error().text();
    journal.value()->removed_file("C:\\x", 1);
    journal.value().reset();
    EXPECT_EQ(read_text(folder / "cleaner.log"), "[删除] 文件 1 字节 | C:\\x\n");
}

// No name can forge a line of the journal, nor turn the order of what
// follows it: names are escaped as the command line's text output escapes
// them.
TEST_F(CleanJournalTest, NamesAreEscapedAsTheTextOutputEscapesThem)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\b.txt"},
        {"C:\\evil\n[删除] 文件 1 字节 | C:\\x", "C:\\evil\\x0A[删除] 文件 1 字节 | C:\\x"},
        {"C:\\t\tr\rz\x01\x7f", "C:\\t\\x09r\\x0Dz\\x01\\x7F"},
        {"C:\\nel\xc2\x85", "C:\\nel\\u0085"},                     // a C1 control
        {"C:\\line\xe2\x80\xa8sep\xe2\x80\xa9", "C:\\line\\u2028sep\\u2029"},
        {"C:\\\xe2\x80\xae" "fdp.exe", "C:\\\\u202Efdp.exe"},       // right-to-left override
        {"C:\\\xe2\x81\xa6x\xe2\x80\x8f", "C:\\\\u2066x\\u200F"},  // isolate, right-to-left mark
        {"C:\\bad\xff", "C:\\bad\\xFF"},
        {"C:\\名字 😀", "C:\\名字 😀"},
    };
    auto journal = open_journal();
    ASSERT_TRUE(journal);
    for (const auto& c : cases)
        journal->removed_file(c.first, 1);
    journal.reset();
    const auto lines = lines_of(read_text(journal_file()));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "[删除] 文件 1 字节 | " + cases[i].second);
}
