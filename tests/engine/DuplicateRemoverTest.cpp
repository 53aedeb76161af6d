/*
 * Tests the choice of duplicates to remove and the removal itself, partly on groups built in
 * memory and partly on real files reached through a fixture drive. The file-based tests write
 * identical copies, let the finder group them, mark copies in a selection and hand that to the
 * remover. Faults are introduced after the search and before the removal, so the selection
 * describes files that may no longer match it. The results are then checked against the summary,
 * the files left in place and the fake's recycle bin list.
 */
#include "DuplicateFinder.h"
#include "DuplicateRemover.h"
#include "DuplicateSelection.h"
#include "FixtureDrive.h"
#include "RemovalGate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

using Outcome = DuplicateRemover::Outcome;

// Deterministic bytes: seed 'a' (97) gives 97, 104, 111 and so on. The i / 251 term shifts the
// pattern by one every 251 bytes, so it does not simply repeat every 256. Two seeds differ at
// every position, and a longer string starts with the shorter one of the same seed.
std::string content_of(std::size_t size, char seed)
{
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(seed + static_cast<char>(i * 7 + i / 251));
    return s;
}

class Drive {
public:
    void put(const std::string& path, const std::string& content)
    {
        const fs::path p = d.native(path);
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    // New bytes of the same length, the modification time put back.
    void rewrite_keeping_time(const std::string& path, const std::string& content)
    {
        // The time has to be read before put() truncates the file. The file must already exist,
        // because the result is dereferenced unchecked.
        const auto before = d.fake.file_info(path);
        put(path, content);
        // put() has closed its stream by the time it returns, so no late flush can overwrite the
        // restored time.
        d.set_mtime(path, before->mtime);
    }
    // The list must hold a value, even an empty one, because in_bin() dereferences it
    // unconditionally.
    Drive() { d.fake.recycle_bin_items = std::vector<RecycleBinItem>{}; }

    std::vector<std::string> in_bin() const
    {
        std::vector<std::string> out;
        for (const RecycleBinItem& item : *d.fake.recycle_bin_items)
            out.push_back(item.path);
        return out;
    }

    std::vector<DuplicateGroup> find()
    {
        DuplicateFinder finder(d.fake, {});
        return finder.find({"C:\\D"}).groups;
    }

    FixtureDrive d;
};

// Builds a group without touching the disk. Every copy is 10 bytes, so chosen bytes are ten times
// the chosen count, and files keep the order given, which the tests use as indices.
DuplicateGroup group_of(std::vector<std::pair<std::string, std::int64_t>> files)
{
    DuplicateGroup g;
    g.size = 10;
    for (auto& [path, mtime] : files) {
        DuplicateCopy c;
        c.path = path;
        c.found.size = 10;
        c.found.mtime = FileTime::from_ns(mtime);
        g.files.push_back(c);
    }
    return g;
}

}  // namespace

TEST(DuplicateSelection, NothingAtFirstAndNeverEveryCopyOfAGroup)
{
    DuplicateSelection s({group_of({{"C:\\a", 30}, {"C:\\b", 10}, {"C:\\c", 20}}), group_of({{"C:\\x", 5}, {"C:\\y", 5}})});
    EXPECT_EQ(s.chosen_count(), 0);
    EXPECT_EQ(s.chosen_bytes(), 0u);
    EXPECT_TRUE(s.set_chosen(0, 0, true));
    EXPECT_TRUE(s.set_chosen(0, 1, true));
    EXPECT_FALSE(s.set_chosen(0, 2, true));  // the last one stays
    EXPECT_FALSE(s.chosen(0, 2));
    EXPECT_TRUE(s.set_chosen(1, 1, true));
    EXPECT_FALSE(s.set_chosen(1, 0, true));
    // There are only groups 0 and 1; an index past the end is refused and leaves the count at 3.
    EXPECT_FALSE(s.set_chosen(2, 0, true));
    EXPECT_EQ(s.chosen_count(), 3);
    EXPECT_EQ(s.chosen_bytes(), 30u);

    // Every copy but the oldest; of equal times the first in path order stays.
    s.clear();
    s.choose_automatically();
    // The times are 30, 10 and 20, so b at 10 is the oldest and stays, while a and c are chosen.
    EXPECT_EQ((std::vector<bool>{s.chosen(0, 0), s.chosen(0, 1), s.chosen(0, 2)}),
              (std::vector<bool>{true, false, true}));
    EXPECT_EQ((std::vector<bool>{s.chosen(1, 0), s.chosen(1, 1)}), (std::vector<bool>{false, true}));
    EXPECT_EQ(s.chosen_count(), 3);
}

// Each re-check failing once: the copy concerned stays, the others go.
TEST(DuplicateRemover, MovesOnlyCopiesThatAreStillIdenticalToTheKeptOne)
{
    // Over one compare block, so that a difference far in is found too.
    const std::size_t kSize = (1u << 20) + 5000;
    // Each case runs on its own drive with a as the kept copy and b and c chosen.
    struct Case {
        const char* name;
        std::function<bool(Drive&)> fault;  // false: cannot be set up here
        std::vector<Outcome> expected;      // for b, then c
    };
    const Case cases[] = {
        {"nothing changed", [](Drive&) { return true; }, {Outcome::Moved, Outcome::Moved}},
        {"content changed, same size and time",
         [&](Drive& f) {
             std::string changed = content_of(kSize, 'a');
             // Offset 1053566 lies 4990 bytes past the first MiB. Flipping one bit leaves the size
             // alone, and the time is restored, so only comparing the contents can reveal the
             // change.
             changed[kSize - 10] ^= 1;
             f.rewrite_keeping_time("C:\\D\\b", changed);
             return true;
         },
         {Outcome::ContentDiffers, Outcome::Moved}},
        {"size changed",
         [&](Drive& f) {
             f.put("C:\\D\\b", content_of(kSize + 1, 'a'));
             return true;
         },
         {Outcome::CopyChanged, Outcome::Moved}},
        {"time changed",
         [&](Drive& f) {
             const FileTime was = f.d.fake.file_info("C:\\D\\b")->mtime;
             // One whole second back, so the change does not depend on how finely the file system
             // stores times.
             f.d.set_mtime("C:\\D\\b", FileTime{was.seconds - 1, was.nanoseconds});
             return true;
         },
         {Outcome::CopyChanged, Outcome::Moved}},
        {"kept copy gone",
         [](Drive& f) {
             fs::remove(f.d.native("C:\\D\\a"));
             return true;
         },
         {Outcome::KeptCopyChanged, Outcome::KeptCopyChanged}},
        {"kept copy's content changed",
         [&](Drive& f) {
             std::string changed = content_of(kSize, 'a');
             // b and c still equal each other here, but each is compared with the kept copy, so
             // neither may go.
             changed[3] ^= 1;
             f.rewrite_keeping_time("C:\\D\\a", changed);
             return true;
         },
         {Outcome::ContentDiffers, Outcome::ContentDiffers}},
        {"a link swapped in",
         [](Drive& f) {
             fs::remove(f.d.native("C:\\D\\b"));
             try {
                 fs::create_symlink(f.d.native("C:\\D\\a"), f.d.native("C:\\D\\b"));
             } catch (const fs::filesystem_error&) {
                 // Creating a symlink can fail, for instance for lack of privilege. b is already
                 // deleted by then, so the case is abandoned rather than checked.
                 return false;
             }
             return true;
         },
         {Outcome::CopyChanged, Outcome::Moved}},
        {"cannot be read",
         [](Drive& f) {
             f.d.fake.read_failing.insert("C:\\D\\b");
             return true;
         },
         {Outcome::ReadFailed, Outcome::Moved}},
        {"the bin refuses it",
         [](Drive& f) {
             f.d.fake.recycle_refused.insert("C:\\D\\b");
             return true;
         },
         {Outcome::MoveFailed, Outcome::Moved}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drive f;
        for (const char* p : {"C:\\D\\a", "C:\\D\\b", "C:\\D\\c"})
            f.put(p, content_of(kSize, 'a'));
        // Same size as the others but different content, so size alone would wrongly put it in the
        // group.
        f.put("C:\\D\\other", content_of(kSize, 'b'));
        DuplicateSelection selection(f.find());
        ASSERT_EQ(selection.groups().size(), 1u);
        // Index 0, which is a, is left unchosen and so becomes the copy the others are compared
        // with.
        ASSERT_TRUE(selection.set_chosen(0, 1, true));
        ASSERT_TRUE(selection.set_chosen(0, 2, true));
        // The fault comes after the search and the choice, so only the remover's own re-check can
        // notice it.
        if (!c.fault(f)) {
            std::cout << "[ SKIPPED  ] " << c.name << ": cannot be set up on this system\n";
            continue;
        }

        std::vector<std::string> log;
        DuplicateRemover remover(f.d.fake);
        const auto summary =
            remover.remove(selection, [&](const DuplicateRemover::CopyResult& r) { log.push_back(DuplicateRemover::describe(r)); });
        ASSERT_EQ(summary.results.size(), 2u);
        EXPECT_EQ(summary.results[0].path, "C:\\D\\b");
        EXPECT_EQ(summary.results[0].outcome, c.expected[0]);
        EXPECT_EQ(summary.results[1].path, "C:\\D\\c");
        EXPECT_EQ(summary.results[1].outcome, c.expected[1]);
        const auto moved = std::count(c.expected.begin(), c.expected.end(), Outcome::Moved);
        EXPECT_EQ(summary.moved, moved);
        EXPECT_EQ(summary.moved_bytes, moved * kSize);
        // Every chosen copy that did not move counts as skipped, including one that could not be
        // read or that the bin refused. With one of two moved, this expects 1 skipped and 1053576
        // bytes moved.
        EXPECT_EQ(summary.skipped, 2 - moved);
        // What was moved is gone from its place; everything else stays.
        EXPECT_EQ(f.d.exists("C:\\D\\b"), c.expected[0] != Outcome::Moved);
        EXPECT_FALSE(f.d.exists("C:\\D\\c") && c.expected[1] == Outcome::Moved);
        EXPECT_TRUE(f.d.exists("C:\\D\\other"));
        // Exactly the moved copies are in the bin.
        std::vector<std::string> expected_in_bin;
        if (c.expected[0] == Outcome::Moved)
            expected_in_bin.push_back("C:\\D\\b");
        if (c.expected[1] == Outcome::Moved)
            expected_in_bin.push_back("C:\\D\\c");
        // The comparison is ordered: b has to reach the bin before c.
        EXPECT_EQ(f.in_bin(), expected_in_bin);
        // One log line per chosen copy, naming it.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_NE(log[0].find("C:\\D\\b"), std::string::npos);
        // rfind with position 0 can match only at the start, so this tests the line's prefix. A
        // failed read carries the skipped tag; only a refused move carries the failed one.
        EXPECT_EQ(log[0].rfind(c.expected[0] == Outcome::Moved ? "[回收站]" : c.expected[0] == Outcome::MoveFailed ? "[失败]" : "[跳过]", 0), 0u) << log[0];
    }
}

TEST(DuplicateRemover, ACopyTheStoppedGateRefusesIsNotAttemptedNotSkipped)
{
    // The stop lands between the remover's look at its flag and the move:
    // the gate refuses the move untried, and the copy is counted as such,
    // not as one that changed or that the bin refused.
    Drive f;
    for (const char* p : {"C:\\D\\a", "C:\\D\\b", "C:\\D\\c"})
        f.put(p, content_of(5000, 'a'));
    DuplicateSelection selection(f.find());
    ASSERT_EQ(selection.groups().size(), 1u);
    // Keeping only the first copy chooses the other two, hence the 2 not attempted below.
    ASSERT_TRUE(selection.keep_only(0, 0));
    RemovalGate gate(f.d.fake);
    gate.stop();
    // Stays false throughout, so the remover's own flag never stops it and the refusal can come
    // only from the gate.
    const std::atomic<bool> not_yet{false};
    DuplicateRemover remover(gate);
    remover.set_stop_flag(&not_yet);
    int reports = 0;
    const auto summary = remover.remove(selection, [&](const DuplicateRemover::CopyResult&) { ++reports; });
    EXPECT_EQ(summary.not_attempted, 2);
    EXPECT_EQ(summary.skipped, 0);
    EXPECT_EQ(summary.moved, 0);
    // Copies not attempted appear only in their counter: they get no result entry and no callback.
    EXPECT_TRUE(summary.results.empty());
    EXPECT_EQ(reports, 0);
    for (const char* p : {"C:\\D\\a", "C:\\D\\b", "C:\\D\\c"})
        EXPECT_TRUE(f.d.exists(p)) << p;
    EXPECT_TRUE(f.in_bin().empty());
}

TEST(DuplicateRemover, NothingChosenMovesNothing)
{
    Drive f;
    f.put("C:\\D\\a", "same");
    f.put("C:\\D\\b", "same");
    // A new selection has nothing chosen, so although a group is found, the remover has no copy to
    // act on.
    DuplicateSelection selection(f.find());
    ASSERT_EQ(selection.groups().size(), 1u);
    DuplicateRemover remover(f.d.fake);
    const auto summary = remover.remove(selection);
    EXPECT_EQ(summary.moved, 0);
    EXPECT_TRUE(summary.results.empty());
    EXPECT_TRUE(f.d.exists("C:\\D\\a") && f.d.exists("C:\\D\\b"));
    EXPECT_TRUE(f.in_bin().empty());
}
