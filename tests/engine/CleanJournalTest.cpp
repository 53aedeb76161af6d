#include "CleanJournal.h"
#include "DiskCleaner.h"
#include "EngineTestHelpers.h"
#include "FixtureDrive.h"
#include "RemovalGate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
        auto journal = CleanJournal::open(program_folder().u8string(), pinned_clock(0));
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

// Emptying the bin names each item it held, with the size the bin gave.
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
    EXPECT_TRUE(has_line(lines, "[删除] 文件 42 字节 | C:\\$Recycle.Bin\\S-1\\$RA1.txt"));
    EXPECT_TRUE(has_line(lines, "[删除] 文件 大小未知 | C:\\$Recycle.Bin\\S-1\\$RB2"));
    EXPECT_EQ(lines_starting(lines, "[失败] C:\\$Recycle.Bin\\S-1\\$RC3 | "), 1);
    EXPECT_EQ(lines_starting(lines, "[删除] "), 2);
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
    EXPECT_TRUE(has_line(lines, "[删除] 文件 42 字节 | C:\\Users\\me\\报告.txt"));
    EXPECT_TRUE(has_line(lines, "[删除] 文件 5 字节 | C:\\$Recycle.Bin\\S-1\\$RB2"));
    EXPECT_EQ(lines_starting(lines, "[失败] D:\\old\\disk.iso | "), 1);
    EXPECT_TRUE(has_line(lines, "[删除] 文件 3 字节 | C:\\Users\\me\\draft.txt"));
    EXPECT_EQ(lines_starting(lines, "[失败] C:\\Users\\me\\draft.txt | "), 1);
    EXPECT_EQ(lines_starting(lines, "[删除] "), 3);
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

// A journal that cannot be opened is an error for the caller to report;
// it leaves nothing behind.
TEST_F(CleanJournalTest, CannotBeOpenedWhereNoFileCanBe)
{
    const auto missing = CleanJournal::open((program_folder() / "no such folder").u8string());
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().text().empty());

    std::filesystem::create_directory(journal_file());  // "cleaner.log" taken by a folder
    const auto taken = CleanJournal::open(program_folder().u8string());
    EXPECT_FALSE(taken.ok());
}

// Whoever opens the journal for a clean hears of a failure once, whether
// the journal cannot be opened at all or its writes stop reaching the file.
TEST_F(CleanJournalTest, TellsItsOpenerOfTheFirstFailureOnly)
{
    std::vector<std::string> told;
    const auto tell = [&told](const SysError& e) { told.push_back(e.text()); };

    drive.fake.program_folder = (program_folder() / "no such folder").u8string();
    EXPECT_EQ(CleanJournal::open_in_program_folder(drive.fake, tell), nullptr);
    ASSERT_EQ(told.size(), 1u);

#ifdef _WIN32
    GTEST_SKIP() << "a file whose every write fails needs /dev/full";
#else
    // "cleaner.log" standing for a device that takes no byte: it opens, and
    // every write fails.
    told.clear();
    drive.fake.program_folder = program_folder().u8string();
    std::filesystem::create_symlink("/dev/full", journal_file());
    auto journal = CleanJournal::open_in_program_folder(drive.fake, tell);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(told.empty());
    journal->begin_clean("C:\\", {"x"});
    journal->removed_file("C:\\a", 1);
    journal->end_clean();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("cleaner.log"), std::string::npos) << told[0];  // names the file
    EXPECT_TRUE(journal->write_error());
#endif
}

// The program may lie in a folder with any name the user gave it.
TEST_F(CleanJournalTest, OpensInAFolderWithANameNoOtherToolExpects)
{
    const std::filesystem::path folder = program_folder() / std::filesystem::u8path("清理 程序 😀");
    std::filesystem::create_directory(folder);
    auto journal = CleanJournal::open(folder.u8string(), pinned_clock(0));
    ASSERT_TRUE(journal.ok()) << journal.error().text();
    journal.value()->removed_file("C:\\x", 1);
    journal.value().reset();
    EXPECT_EQ(read_text(folder / "cleaner.log"), "[删除] 文件 1 字节 | C:\\x\n");
}

// No name can forge a line of the journal.
TEST(CleanJournalEscape, ControlCharactersAreWrittenAsEscapes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\a\\b.txt", "C:\\a\\b.txt"},
        {"evil\n[删除] 文件 1 字节 | C:\\x", "evil\\n[删除] 文件 1 字节 | C:\\x"},
        {std::string("t\tr\rz\x01\x7f", 7), "t\\tr\\rz\\x01\\x7f"},
        {"名字 😀", "名字 😀"},
    };
    for (const auto& [raw, shown] : cases)
        EXPECT_EQ(journal_escape(raw), shown);
}
