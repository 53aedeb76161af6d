/*
 * Checks that DuplicateFinder groups files with identical contents, using real files in a scratch
 * folder that a fake platform presents as a drive. A search lists the roots, sets aside sizes that
 * only one file has, and reads the rest: small files whole in one go, bigger ones by head and tail
 * and then whole. A file that fails, or no longer matches its listing, drops out. Groups come back
 * by wasted bytes, largest first, then by first path. Tests plant files and install faults or
 * hooks before they call find, because the hooks fire while it runs. The last test goes through
 * DiskCleaner to check which folders it hands over.
 */
#include "DiskCleaner.h"
#include "DuplicateFinder.h"
#include "EngineTestHelpers.h"
#include "FileTimes.h"
#include "FixtureDrive.h"
#include "ReadableFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace sorvane;
using namespace sorvane::testing;
namespace fs = std::filesystem;

namespace {

// Returns a copy of the same length that differs in exactly one byte. XOR with a nonzero value
// changes any byte, whatever it was: 0x00 becomes 0x5A and 0x5A becomes 0x00. The position must
// lie inside the string.
std::string with_byte_changed(std::string s, std::size_t at)
{
    s[at] = static_cast<char>(s[at] ^ 0x5A);
    return s;
}

// A scratch drive C: with files of given contents.
class Scratch {
public:
    // Creates missing parent folders and replaces a file that is already there. Binary mode keeps
    // the size equal to the content's length, with no line-end translation.
    void put(const std::string& path, const std::string& content)
    {
        const fs::path p = d.native(path);
        fs::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        EXPECT_TRUE(out.good()) << path;
    }
    // Gives an existing file a second name. Unlike put, it creates no folders, so the new name's
    // folder must be there already; a failure throws.
    void hard_link(const std::string& existing, const std::string& path)
    {
        fs::create_hard_link(d.native(existing), d.native(path));
    }

    // Builds a new finder for each search, on the fake platform as the test has set it up by then.
    DuplicateFinder::Outcome find(const std::vector<std::string>& roots, DuplicateFinder::Options options = {},
                                  DuplicateFinder::CancelCheck cancel = {})
    {
        DuplicateFinder finder(d.fake, options, std::move(cancel));
        return finder.find(roots);
    }

    FixtureDrive d;
};

using Groups = std::vector<std::vector<std::string>>;

// Keeps the order of the groups and of the files in them, so comparing with a Groups literal
// checks the ordering as well as the contents.
Groups paths_of(const DuplicateFinder::Outcome& outcome)
{
    Groups out;
    for (const DuplicateGroup& g : outcome.groups) {
        std::vector<std::string> files;
        for (const DuplicateCopy& c : g.files)
            files.push_back(c.path);
        out.push_back(files);
    }
    return out;
}

TEST(DuplicateFinder, FindsExactlyTheFilesWithIdenticalContents)
{
    Scratch s;
    // Each set of files below has a size of its own, such as 20000, 20001 and 20002, so files of
    // one set can never be compared with those of another.
    const std::string big = seeded_bytes(20000, 1);
    s.put("C:\\T\\c\\big", big);
    s.put("C:\\T\\a\\big", big);
    s.put("C:\\T\\b\\big copy", big);
    // Same size, differing only in the head, only in the tail, only in the middle.
    const std::string head = seeded_bytes(20001, 2);
    s.put("C:\\T\\head1", head);
    s.put("C:\\T\\head2", with_byte_changed(head, 0));
    const std::string tail = seeded_bytes(20002, 3);
    s.put("C:\\T\\tail1", tail);
    s.put("C:\\T\\tail2", with_byte_changed(tail, tail.size() - 1));
    const std::string middle = seeded_bytes(20003, 4);
    s.put("C:\\T\\mid1", middle);
    // Byte 10001 is about the middle of 20003, far from both ends.
    s.put("C:\\T\\mid2", with_byte_changed(middle, 10001));
    // The same for files too big to be read whole at once: compared by head
    // and tail first, then whole.
    const std::size_t big_size = DuplicateFinder::kWholeReadBytes + 9000;
    const std::string big_head = seeded_bytes(big_size, 12);
    s.put("C:\\T\\bighead1", big_head);
    s.put("C:\\T\\bighead2", with_byte_changed(big_head, 0));
    const std::string big_tail = seeded_bytes(big_size + 1, 13);
    s.put("C:\\T\\bigtail1", big_tail);
    s.put("C:\\T\\bigtail2", with_byte_changed(big_tail, big_tail.size() - 1));
    const std::string big_middle = seeded_bytes(big_size + 2, 14);
    s.put("C:\\T\\bigmid1", big_middle);
    // Head and tail are equal here, so only the second, whole read can tell bigmid2 from bigmid1.
    s.put("C:\\T\\bigmid2", with_byte_changed(big_middle, big_middle.size() / 2));
    // A true copy of bigmid1, so the whole read must split three files that looked alike into a
    // pair and a single one.
    s.put("C:\\T\\bigmid3", big_middle);
    // Small files are read whole at once.
    s.put("C:\\T\\s1.txt", seeded_bytes(100, 5));
    s.put("C:\\T\\s2.txt", seeded_bytes(100, 5));
    // Same size as the pair above but made from another seed, so it must stay out of their group.
    s.put("C:\\T\\s3.txt", seeded_bytes(100, 6));
    // Empty files are never duplicates.
    s.put("C:\\T\\e1", "");
    s.put("C:\\T\\e2", "");
    // Hard links to one file are one file: the first name stays.
    s.put("C:\\T\\h\\b", seeded_bytes(9000, 7));
    // The link is made after the file but sorts before it, so the group must name h\a and leave
    // h\b out.
    s.hard_link("C:\\T\\h\\b", "C:\\T\\h\\a");
    s.put("C:\\T\\h\\c", seeded_bytes(9000, 7));
    s.put("C:\\T\\h\\only1", seeded_bytes(9001, 8));
    // Two names of one file and no other file of 9001 bytes: nothing could be freed, so no group
    // is expected.
    s.hard_link("C:\\T\\h\\only1", "C:\\T\\h\\only2");

    const auto outcome = s.find({"C:\\T"});
    ASSERT_FALSE(outcome.canceled);
    // Ordered by waste, which is the size times the copies beyond the first: the three files of
    // 20000 bytes waste 40000, the pair of 9000 wastes 9000 and the pair of 100 wastes 100.
    EXPECT_EQ(paths_of(outcome), (Groups{
                                     {"C:\\T\\bigmid1", "C:\\T\\bigmid3"},
                                     {"C:\\T\\a\\big", "C:\\T\\b\\big copy", "C:\\T\\c\\big"},
                                     {"C:\\T\\h\\a", "C:\\T\\h\\c"},
                                     {"C:\\T\\s1.txt", "C:\\T\\s2.txt"},
                                 }));
    // Must stop the test on a mismatch, since the lines below index into the groups.
    ASSERT_EQ(outcome.groups.size(), 4u);
    EXPECT_EQ(outcome.groups[0].size, big_size + 2);
    EXPECT_EQ(outcome.groups[1].size, 20000u);
    EXPECT_EQ(outcome.groups[2].size, 9000u);
    EXPECT_EQ(outcome.groups[3].size, 100u);
    // Figures: redundant copies and their bytes.
    EXPECT_EQ(outcome.redundant_count(), 1 + 2 + 1 + 1);
    EXPECT_EQ(outcome.redundant_bytes(), (big_size + 2) + 2u * 20000 + 9000 + 100);
    // What was found is what the listing said.
    const auto listed = s.d.fake.file_info("C:\\T\\a\\big");
    ASSERT_TRUE(listed.ok());
    // A later step can compare a copy with this record to notice a change, so it must hold the
    // time and size from the listing.
    EXPECT_TRUE(same_modification_time(outcome.groups[1].files[0].found, *listed));
    EXPECT_EQ(outcome.groups[1].files[0].found.size, 20000u);
}

// Waste leaves one copy out: one spare of 300 bytes equals two spares of 150. With the waste tied,
// the first path decides, and 'Z' (0x5A) comes before 'a' (0x61).
TEST(DuplicateFinder, GroupsOfEqualWasteAreOrderedByTheirFirstPathAsBytes)
{
    Scratch s;
    // 2 x 300 and 3 x 150 waste the same; "C:\Z" sorts before "C:\a" and
    // a UTF-8 name after every ASCII one.
    s.put("C:\\a\\x", seeded_bytes(300, 1));
    s.put("C:\\a\\y", seeded_bytes(300, 1));
    s.put("C:\\Z\\1", seeded_bytes(150, 2));
    s.put("C:\\Z\\2", seeded_bytes(150, 2));
    s.put("C:\\Z\\3", seeded_bytes(150, 2));
    // The name starts with byte 0xE6, which must be compared as unsigned. Taken as a signed char
    // it would be negative and sort before "z".
    s.put("C:\\a\\\xE6\x96\x87", seeded_bytes(50, 3));
    s.put("C:\\a\\z", seeded_bytes(50, 3));
    // Wastes 5000 bytes, so it leads the result although its path sorts after those in C:\a.
    s.put("C:\\big\\1", seeded_bytes(5000, 4));
    s.put("C:\\big\\2", seeded_bytes(5000, 4));
    const auto outcome = s.find({"C:\\"});
    EXPECT_EQ(paths_of(outcome), (Groups{
                                     {"C:\\big\\1", "C:\\big\\2"},
                                     {"C:\\Z\\1", "C:\\Z\\2", "C:\\Z\\3"},
                                     {"C:\\a\\x", "C:\\a\\y"},
                                     {"C:\\a\\z", "C:\\a\\\xE6\x96\x87"},
                                 }));
}

TEST(DuplicateFinder, LinksAreNeitherFollowedNorCounted)
{
    Scratch s;
    const std::string big = seeded_bytes(20000, 1);
    s.put("C:\\T\\a", big);
    s.put("C:\\T\\b", big);
    // Outside the searched root and equal to a and b, so it would turn up as a third copy if the
    // folder link were followed.
    s.put("C:\\Other\\inside", big);
    try {
        fs::create_symlink(s.d.native("C:\\T\\a"), s.d.native("C:\\T\\link to a"));
        fs::create_directory_symlink(s.d.native("C:\\Other"), s.d.native("C:\\T\\folder link"));
    } catch (const fs::filesystem_error& e) {
        // Creating symbolic links can need a privilege the user lacks. The test is then skipped
        // rather than failed.
        GTEST_SKIP() << "this system makes no symbolic links: " << e.what();
    }
    const auto outcome = s.find({"C:\\T"});
    EXPECT_EQ(paths_of(outcome), (Groups{{"C:\\T\\a", "C:\\T\\b"}}));
}

TEST(DuplicateFinder, OverlappingRootsAndMinimumSize)
{
    Scratch s;
    s.put("C:\\T\\sub\\a", seeded_bytes(5000, 1));
    s.put("C:\\T\\sub\\b", seeded_bytes(5000, 1));
    s.put("C:\\T\\c", seeded_bytes(4000, 2));
    s.put("C:\\T\\d", seeded_bytes(4000, 2));
    DuplicateFinder::Options options;
    // One byte above the size of c and d, which are equal and would otherwise form a group.
    options.min_size = 4001;
    // The files in sub are reached through two roots but must be listed once each. The missing
    // root adds nothing and does not spoil the search.
    const auto outcome = s.find({"C:\\T", "C:\\T\\sub", "C:\\missing"}, options);
    EXPECT_EQ(paths_of(outcome), (Groups{{"C:\\T\\sub\\a", "C:\\T\\sub\\b"}}));
}

// A file that cannot be read, or changes while it is examined, is left out
// of every group; the other copies still form theirs.
TEST(DuplicateFinder, FilesThatFailOrChangeAreLeftOut)
{
    // Small files are read once, whole; big ones twice: head and tail, then whole.
    constexpr std::size_t kBig = DuplicateFinder::kWholeReadBytes + 20000;
    // The fault receives the scratch drive and the path of the file to spoil. It runs after the
    // copies are written and before the search.
    struct Case {
        const char* name;
        std::size_t size;
        std::function<void(Scratch&, const std::string&)> fault;
    };
    // Makes a fault that alters the victim just before its open number "which", counted from 1.
    // Open 1 comes after the listing; open 2, which only big files reach, comes between the
    // head-and-tail read and the whole one.
    const auto change_at_open = [](int which, bool grow) {
        return [which, grow](Scratch& f, const std::string& victim) {
            // Held by shared_ptr because std::function may copy the hook, and all copies must
            // advance one counter.
            auto opens = std::make_shared<int>(0);
            f.d.fake.before_open = [&f, victim, which, grow, opens](const std::string& path) {
                // The path is tested first, so opens of the other files do not advance the
                // counter. Equality with "which" makes the change happen once.
                if (path != victim || ++*opens != which)
                    return;
                if (grow) {
                    // The temporary stream closes at the end of the statement, so the added bytes
                    // are in the file before the open goes on.
                    std::ofstream(f.d.native(path), std::ios::binary | std::ios::app) << "more";
                } else {
                    const auto info = f.d.fake.file_info(path);
                    // Size and bytes stay the same; the modification time, moved by 5 seconds, is
                    // the only sign of a change.
                    f.d.set_mtime(path, FileTime{info->mtime.seconds + 5, info->mtime.nanoseconds});
                }
            };
        };
    };
    // Another file put in its place, of the same size and time and with the
    // same bytes: only its identity tells it from the one listed.
    const auto replace_at_open = [](int which) {
        return [which](Scratch& f, const std::string& victim) {
            auto opens = std::make_shared<int>(0);
            f.d.fake.before_open = [&f, victim, which, opens](const std::string& path) {
                if (path != victim || ++*opens != which)
                    return;
                // The time is taken from the old file before it is replaced, then given to the
                // copy, which would otherwise carry a time of its own and be caught by that
                // instead of by its identity.
                const FileTime mtime = f.d.fake.file_info(path)->mtime;
                fs::copy_file(f.d.native(path), f.d.native(path + ".new"));
                f.d.set_mtime(path + ".new", mtime);
                // Renaming over the existing name swaps the file in one step. The .new name came
                // into being after the listing, so it is not a candidate itself.
                fs::rename(f.d.native(path + ".new"), f.d.native(path));
            };
        };
    };
    const Case cases[] = {
        {"cannot be opened", kBig, [](Scratch& f, const std::string& v) { f.d.fake.open_refused.insert(v); }},
        {"reads fail", kBig, [](Scratch& f, const std::string& v) { f.d.fake.read_failing.insert(v); }},
        {"small file, reads fail", 500, [](Scratch& f, const std::string& v) { f.d.fake.read_failing.insert(v); }},
        {"time changed after the listing", kBig, change_at_open(1, false)},
        {"grew after the listing", kBig, change_at_open(1, true)},
        {"small file changed after the listing", 500, change_at_open(1, false)},
        {"small file grew after the listing", 500, change_at_open(1, true)},
        {"file of the largest size read at once changed", DuplicateFinder::kWholeReadBytes, change_at_open(1, false)},
        {"time changed between head and whole", kBig, change_at_open(2, false)},
        {"grew between head and whole", kBig, change_at_open(2, true)},
        {"small file replaced after the listing", 500, replace_at_open(1)},
        {"replaced after the listing", kBig, replace_at_open(1)},
        {"replaced between head and whole", kBig, replace_at_open(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new drive for each case, so that hooks and refused paths do not carry over.
        Scratch f;
        const std::string content = seeded_bytes(c.size, 9);
        // Three copies, so that two remain to form a group once the middle one is spoiled.
        for (const char* p : {"C:\\T\\1", "C:\\T\\2", "C:\\T\\3"})
            f.put(p, content);
        c.fault(f, "C:\\T\\2");
        const auto outcome = f.find({"C:\\T"});
        EXPECT_EQ(paths_of(outcome), (Groups{{"C:\\T\\1", "C:\\T\\3"}}));
        EXPECT_EQ(outcome.redundant_count(), 1);
    }
}

// Hard links to one file are one file, read once, by the first of its names
// in path order; another of its names is read only where that one cannot
// be. A size that only names of one file share is not read at all.
TEST(DuplicateFinder, NamesOfOneFileAreReadOnce)
{
    const std::size_t big_size = DuplicateFinder::kWholeReadBytes + 5000;
    struct Case {
        const char* name;
        std::vector<std::string> refused;
        Groups groups;
        // A multiset, because the number of opens matters: a big file's path must be there exactly
        // twice.
        std::multiset<std::string> opened;
    };
    // A name that is refused does not appear among the expected opens. In the last case c is still
    // read once, as its size is shared with another file, but it ends up without a partner.
    const Case cases[] = {
        {"every name can be read", {},
         {{"C:\\T\\big1", "C:\\T\\big3"}, {"C:\\T\\a", "C:\\T\\c"}},
         // The big ones twice: head and tail, then whole.
         {"C:\\T\\a", "C:\\T\\c", "C:\\T\\big1", "C:\\T\\big1", "C:\\T\\big3", "C:\\T\\big3"}},
        {"the first name cannot be opened", {"C:\\T\\a"},
         {{"C:\\T\\big1", "C:\\T\\big3"}, {"C:\\T\\b", "C:\\T\\c"}},
         {"C:\\T\\b", "C:\\T\\c", "C:\\T\\big1", "C:\\T\\big1", "C:\\T\\big3", "C:\\T\\big3"}},
        {"no name can be opened", {"C:\\T\\a", "C:\\T\\b"},
         {{"C:\\T\\big1", "C:\\T\\big3"}},
         {"C:\\T\\c", "C:\\T\\big1", "C:\\T\\big1", "C:\\T\\big3", "C:\\T\\big3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        // b is written first and a is the link, so choosing a shows that path order decides and
        // not the order of creation.
        s.put("C:\\T\\b", seeded_bytes(9000, 7));
        s.hard_link("C:\\T\\b", "C:\\T\\a");
        s.put("C:\\T\\c", seeded_bytes(9000, 7));
        // Neither name of this file is in any expected list of opens, which proves that a size
        // held by one file alone is never read.
        s.put("C:\\T\\only1", seeded_bytes(9001, 8));
        s.hard_link("C:\\T\\only1", "C:\\T\\only2");
        s.put("C:\\T\\big2", seeded_bytes(big_size, 9));
        s.hard_link("C:\\T\\big2", "C:\\T\\big1");
        s.put("C:\\T\\big3", seeded_bytes(big_size, 9));
        s.d.fake.open_refused.insert(c.refused.begin(), c.refused.end());
        std::multiset<std::string> opened;
        s.d.fake.before_open = [&opened](const std::string& path) { opened.insert(path); };

        const auto outcome = s.find({"C:\\T"});
        EXPECT_EQ(paths_of(outcome), c.groups);
        // Must be checked before the loop below, whose own opens run the same hook and would add
        // to the set.
        EXPECT_EQ(opened, c.opened);
        // Each copy says which file it was read from.
        for (const DuplicateGroup& g : outcome.groups) {
            for (const DuplicateCopy& copy : g.files) {
                // Opens the copy by its reported path and compares identities, so a group cannot
                // report one file's path with another's identity.
                const auto file = s.d.fake.open_for_reading(copy.path);
                ASSERT_TRUE(file.ok()) << copy.path;
                EXPECT_EQ(copy.identity, (*file)->identity()) << copy.path;
            }
        }
    }
}

}  // namespace

namespace {

// Counts the reads of one size and runs an action after each, on the real files.
class ReadCountingPlatform : public FakePlatform {
public:
    // Wraps a real file and passes every call on. It refers back to the platform for the counter
    // and hook, so the platform must outlive the files it opens.
    class Counted : public ReadableFile {
    public:
        Counted(std::unique_ptr<ReadableFile> inner, ReadCountingPlatform& owner)
            : inner_(std::move(inner)), owner_(owner) {}
        Result<FileInfo> info() override { return inner_->info(); }
        FileIdentity identity() const override { return inner_->identity(); }
        // The read is done before the counter and hook, so a cancel set in the hook can only
        // affect what follows. The hook gets the size asked for, not the number of bytes read.
        Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t size) override
        {
            auto n = inner_->read_at(offset, buffer, size);
            ++owner_.reads;
            if (owner_.after_read)
                owner_.after_read(size);
            return n;
        }

    private:
        std::unique_ptr<ReadableFile> inner_;
        ReadCountingPlatform& owner_;
    };

    // Counts the attempt and runs the hook before the file is opened, so failed opens are counted
    // too. An error is handed back as it is; only an opened file gets the wrapper.
    Result<std::unique_ptr<ReadableFile>> open_for_reading(const std::string& path) override
    {
        ++opens;
        if (after_open)
            after_open(path);
        auto file = FakePlatform::open_for_reading(path);
        if (!file)
            return file;
        return std::unique_ptr<ReadableFile>(std::make_unique<Counted>(std::move(*file), *this));
    }

    // Atomic because a finder may read and open files from more than one thread.
    std::atomic<int> reads{0};
    std::atomic<int> opens{0};
    std::function<void(std::size_t)> after_read;
    std::function<void(const std::string&)> after_open;
};

}  // namespace

// Three runs over the same four equal files share one platform and one cancel flag, so each block
// resets what the one before it left behind.
TEST(DuplicateFinder, CancelStopsBetweenReadsAndBetweenFiles)
{
    FixtureTree tree;
    ReadCountingPlatform platform;
    platform.map_drive('C', tree.windows_path());
    const std::string big = seeded_bytes(5 * DuplicateFinder::kReadBytes, 1);  // five full-size reads each
    for (const char* name : {"a", "b", "c", "d"}) {
        std::ofstream out(tree.native(name), std::ios::binary);
        out.write(big.data(), static_cast<std::streamsize>(big.size()));
    }
    DuplicateFinder::Options one_thread;
    // With a single thread the reads and opens follow one another, which makes the exact counts
    // below predictable.
    one_thread.threads = 1;
    std::atomic<bool> cancel{false};

    {
        SCOPED_TRACE("between reads of one file");
        int full_reads = 0;
        platform.after_read = [&](std::size_t size) {
            // The size is tested first, so reads of other sizes leave the counter alone.
            if (size == DuplicateFinder::kReadBytes && ++full_reads == 2)
                cancel = true;
        };
        DuplicateFinder finder(platform, one_thread, [&] { return cancel.load(); });
        const auto outcome = finder.find({"C:\\"});
        EXPECT_TRUE(outcome.canceled);
        EXPECT_TRUE(outcome.groups.empty());
        // The file has five full reads in it. The count staying at 2 shows that the cancel check
        // comes before the next read, not at the end of the file.
        EXPECT_EQ(full_reads, 2);
    }
    {
        SCOPED_TRACE("between files");
        cancel = false;
        // The old hook holds a reference to full_reads, which went out of scope with the block
        // above, so it must be gone before the next search reads anything.
        platform.after_read = nullptr;
        platform.opens = 0;
        // Cancels during the first open, so the other three files must never be opened.
        platform.after_open = [&](const std::string&) { cancel = true; };
        DuplicateFinder finder(platform, one_thread, [&] { return cancel.load(); });
        const auto outcome = finder.find({"C:\\"});
        EXPECT_TRUE(outcome.canceled);
        EXPECT_TRUE(outcome.groups.empty());
        EXPECT_EQ(platform.opens.load(), 1);
    }
    {
        SCOPED_TRACE("not cancelled");
        cancel = false;
        platform.after_open = nullptr;
        DuplicateFinder finder(platform, one_thread, [&] { return cancel.load(); });
        const auto outcome = finder.find({"C:\\"});
        EXPECT_FALSE(outcome.canceled);
        // The control run: the same files without a cancel give one group of four, that is 3
        // redundant copies.
        EXPECT_EQ(outcome.redundant_count(), 3);
    }
}

TEST(DuplicateFinder, TheCategoryLooksInTheHomeOnTheSystemDriveAndTheWholeOfAnyOther)
{
    Scratch s;
    s.d.add_drive('D');
    const std::string one = seeded_bytes(3000, 1);
    // Different sizes for the two contents, so the byte totals show which of them was grouped.
    const std::string two = seeded_bytes(7000, 2);
    // System drive: the home without AppData.
    s.put("C:\\Users\\me\\Pictures\\x.jpg", one);
    s.put("C:\\Users\\me\\Documents\\x copy.jpg", one);
    s.put("C:\\Users\\me\\AppData\\Local\\x.jpg", one);
    s.put("C:\\Users\\me\\AppData\\Roaming\\y", two);
    // The only copy of its content in the part of the home that is searched. The others lie in
    // AppData and Windows, so it must form no group.
    s.put("C:\\Users\\me\\Music\\y", two);
    s.put("C:\\Windows\\x.jpg", one);
    s.put("C:\\Windows\\y", two);
    // Another drive: all of it but the bin and the system's volume folder.
    s.put("D:\\a\\z", two);
    s.put("D:\\b\\z", two);
    s.put("D:\\z", two);
    s.put("D:\\$Recycle.Bin\\S-1-5-21\\z", two);
    s.put("D:\\System Volume Information\\z", two);

    DiskCleaner cleaner(s.d.fake);
    const ScanResult c = cleaner.scan_category("duplicate_files", "C:\\");
    // One spare copy of 3000 bytes. Counting the copies in AppData or Windows as well would raise
    // the figure.
    EXPECT_TRUE(measured(c, 1, 3000));
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c->duplicate_groups.size(), 1u);
    EXPECT_EQ(c->duplicate_groups[0].files.size(), 2u);
    // Documents sorts before Pictures, so its file comes first in the group.
    EXPECT_EQ(c->duplicate_groups[0].files[0].path, "C:\\Users\\me\\Documents\\x copy.jpg");

    const ScanResult dd = cleaner.scan_category("duplicate_files", "D:\\");
    // Three copies leave two spare: 2 x 7000 = 14000. With the bin and the volume folder included
    // it would be 4 x 7000.
    EXPECT_TRUE(measured(dd, 2, 2 * 7000));
    ASSERT_TRUE(dd.ok());
    ASSERT_EQ(dd->duplicate_groups.size(), 1u);
    EXPECT_EQ(dd->duplicate_groups[0].files.size(), 3u);

    // A cancel from another thread during the scan leaves nothing found.
    s.d.fake.before_open = [&](const std::string&) { cleaner.cancel_scan(); };
    EXPECT_TRUE(measured(cleaner.scan_category("duplicate_files", "D:\\"), 0, 0));
}
