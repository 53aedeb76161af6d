/*
 * Exercises Win32Platform's listing, file_info, removal and clear_read_only calls against real
 * files and folders, made by FixtureTree or, for paths it does not suit, by the create_file and
 * create_directory helpers. A typical test builds its entries, calls the platform with UTF-8
 * paths, then looks at the disk again to see what went and what stayed. Names flow from listings
 * back into file_info and the removals, so the conversion between UTF-8 and UTF-16 is tested both
 * ways. Tests that need links, short names or odd file names skip themselves where the system
 * offers none.
 */
#include "FixtureTree.h"
#include "Win32FixtureOps.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

namespace {

// Indexes a listing by name so that a test can look at one entry whatever the order of the
// listing. If a name came twice, the later entry would win. Looking up an absent name with
// operator[] adds a default entry instead of failing, so the first test compares the names before
// it reads the fields.
std::map<std::string, DirEntry> by_name(const std::vector<DirEntry>& entries)
{
    std::map<std::string, DirEntry> out;
    for (const DirEntry& e : entries)
        out[e.name] = e;
    return out;
}

// Sorts the names, because the order of a listing is not part of what these tests require. The
// comparison goes by bytes, so an expected list must be sorted the same way before it is compared.
std::vector<std::string> names_of(const std::vector<DirEntry>& entries)
{
    std::vector<std::string> out;
    for (const DirEntry& e : entries)
        out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

// Expected wherever a path leads through a link to somewhere else; both link tests compare against
// it.
constexpr int kRedirected = 4395;  // ERROR_REPARSE_POINT_ENCOUNTERED

}  // namespace

TEST(Win32FileSystem, ListingCarriesTypesSizesTimesAndAttributes)
{
    FixtureTree tree;
    const std::string chinese = "\u4e34\u65f6\u6587\u4ef6.txt";
    // This character lies outside the 16-bit range: two UTF-16 units on disk, four bytes in UTF-8.
    // A conversion that treats units one by one would break the name. The 70000 bytes written
    // under it do not fit in 16 bits either.
    const std::string emoji = "\U0001F600 emoji.bin";
    tree.write_file("dir/" + chinese, 10);
    tree.write_file("dir/" + emoji, 70000);
    tree.make_dir("dir/sub");
    tree.write_file("dir/ro.txt", 3);
    tree.set_read_only("dir/ro.txt");
    tree.write_file("dir/old.log", 1);
    // Splits into 1600000000 seconds and 123456700 nanoseconds, which is exactly 1234567 steps of
    // 100 ns. Nothing is rounded on the way to disk and back, so the test may compare for
    // equality.
    const std::int64_t when = 1600000000123456700LL;  // FILETIME keeps 100 ns steps
    tree.set_mtime_ns("dir/old.log", when);
    Win32Platform p;

    const auto listed = p.list_directory(tree.windows_path("dir"), true);
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    std::vector<std::string> expected{emoji, "old.log", "ro.txt", "sub", chinese};
    // In byte order the list becomes old.log, ro.txt, sub, the Chinese name (first byte E4) and
    // the emoji name (first byte F0).
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_of(*listed), expected);
    auto e = by_name(*listed);
    EXPECT_EQ(e[chinese].type, EntryType::File);
    EXPECT_EQ(e[chinese].size, 10u);
    EXPECT_EQ(e[emoji].size, 70000u);
    EXPECT_EQ(e["sub"].type, EntryType::Directory);
    EXPECT_EQ(e["old.log"].mtime, FileTime::from_ns(when));
    EXPECT_TRUE(e["ro.txt"].read_only);
    EXPECT_FALSE(e[chinese].read_only);
    for (const DirEntry& entry : *listed)
        EXPECT_TRUE(entry.stat_ok) << entry.name;
    const std::int64_t now = sorvane::testing::now_ns();
    // The file was written moments ago, so its time must lie near the clock's. Whole seconds are
    // compared with ten minutes of slack, which still catches a wrong epoch or unit.
    EXPECT_NEAR(static_cast<double>(e[chinese].mtime.seconds), static_cast<double>(now / 1000000000LL), 600);

    // Without details the same names must come back, but stat_ok is false and the size stays 0, so
    // a caller can tell "not asked" from an empty file.
    const auto plain = p.list_directory(tree.windows_path("dir"), false);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(names_of(*plain), names_of(*listed));
    for (const DirEntry& entry : *plain) {
        EXPECT_FALSE(entry.stat_ok) << entry.name;
        EXPECT_EQ(entry.size, 0u) << entry.name;
    }

    const auto info = p.file_info(tree.windows_path("dir/old.log"));
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info->type, EntryType::File);
    EXPECT_EQ(info->mtime, FileTime::from_ns(when));
    EXPECT_TRUE(p.file_info(tree.windows_path("dir/ro.txt"))->read_only);
    EXPECT_EQ(p.file_info(tree.windows_path("dir/sub"))->type, EntryType::Directory);
    // A drive root has no parent folder whose listing could describe it, so file_info has to
    // answer for it directly.
    EXPECT_EQ(p.file_info("C:\\")->type, EntryType::Directory);
}

TEST(Win32FileSystem, ListingFailsForWhatIsNoFolder)
{
    FixtureTree tree;
    tree.write_file("file.txt", 1);
    tree.make_dir("empty");
    Win32Platform p;

    const auto missing = p.list_directory(tree.windows_path("missing"), true);
    ASSERT_FALSE(missing.ok());
    // Windows distinguishes a missing last component from a missing folder on the way to it;
    // either answer is accepted here. The error must also name the path as the caller gave it and
    // must not pass for a lack of rights.
    EXPECT_TRUE(missing.error().code == ERROR_FILE_NOT_FOUND || missing.error().code == ERROR_PATH_NOT_FOUND)
        << missing.error().code;
    EXPECT_EQ(missing.error().path, tree.windows_path("missing"));
    EXPECT_FALSE(missing.error().permission_denied);

    const auto file = p.list_directory(tree.windows_path("file.txt"), false);
    ASSERT_FALSE(file.ok());
    // A file that exists gets a different code from a missing path, so a caller can tell the two
    // apart.
    EXPECT_EQ(file.error().code, ERROR_DIRECTORY);

    const auto empty = p.list_directory(tree.windows_path("empty"), true);
    ASSERT_TRUE(empty.ok());
    // An empty folder is a success with no entries, which also shows that "." and ".." are left
    // out.
    EXPECT_TRUE(empty->empty());

    const auto root = p.list_directory("C:\\", false);
    ASSERT_TRUE(root.ok()) << root.error().text();
    // The name is compared in lower case because the spelling of the folder differs between
    // systems. The type is checked although this listing was made without details: it has to be
    // filled in either way.
    const bool has_windows = std::any_of(root->begin(), root->end(), [](const DirEntry& d) {
        std::string n = d.name;
        std::transform(n.begin(), n.end(), n.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
        return n == "windows" && d.type == EntryType::Directory;
    });
    EXPECT_TRUE(has_windows);

    EXPECT_FALSE(p.file_info(tree.windows_path("missing")).ok());
}

TEST(Win32FileSystem, NamesFromAListingReachTheirFilesAgain)
{
    FixtureTree tree;
    const std::vector<std::string> names = {
        "\u4e2d\u6587\u540d.dat", "\U0001F4C1\U0001F5D1\uFE0F.tmp", "caf\u00e9", "with space", "x.y.z",
    };
    for (const std::string& n : names)
        tree.write_file("dir\\" + n, 5);
    tree.make_dir("dir\\\u7a7a\u6587\u4ef6\u5939");
    Win32Platform p;
    const std::string dir = tree.windows_path("dir");
    const auto listed = p.list_directory(dir, true);
    ASSERT_TRUE(listed.ok());
    // The five files and the one folder.
    ASSERT_EQ(listed->size(), names.size() + 1);
    for (const DirEntry& e : *listed) {
        // The path is built from the name the listing returned, not from the one the test wrote,
        // so a name altered on the way out would miss its file. Removing entries inside the loop
        // is fine, as the listing is already complete in memory.
        const std::string path = dir + "\\" + e.name;
        ASSERT_TRUE(p.file_info(path).ok()) << e.name;
        const Status removed = e.type == EntryType::Directory ? p.remove_directory(path) : p.remove_file(path);
        EXPECT_TRUE(removed.ok()) << e.name << ": " << (removed.ok() ? "" : removed.error().text());
    }
    EXPECT_TRUE(p.list_directory(dir, false)->empty());
}

TEST(Win32FileSystem, PathsLongerThan260CharactersWork)
{
    FixtureTree tree;
    std::wstring deep = wide(tree.windows_path());
    std::vector<std::wstring> levels;
    for (int i = 0; i < 6; ++i) {
        // Each level adds 53 units: a backslash, 50 letters and two Chinese characters. Six levels
        // add 318, and the file name with its backslash 9 more, so the path passes 260 whatever
        // the length of the tree's own path, while each component stays well below the 255 units a
        // name may have.
        deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i)) + L"\u76ee\u5f55";
        ASSERT_TRUE(create_directory(deep)) << GetLastError();
        levels.push_back(deep);
    }
    const std::wstring file = deep + L"\\\u6df1\u5c42\u6587\u4ef6.bin";
    // create_file returns 0 on success and the system's error code otherwise.
    ASSERT_EQ(create_file(file, 1234), 0u);
    ASSERT_GT(file.size(), 300u);
    Win32Platform p;

    const auto listed = p.list_directory(utf8(deep), true);
    ASSERT_TRUE(listed.ok()) << listed.error().text();
    // Must be an ASSERT: front() on an empty listing would be undefined.
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().size, 1234u);
    const auto info = p.file_info(utf8(file));
    ASSERT_TRUE(info.ok()) << info.error().text();
    EXPECT_EQ(info->size, 1234u);

    const Status file_removed = p.remove_file(utf8(file));
    ASSERT_TRUE(file_removed.ok()) << file_removed.error().text();
    EXPECT_FALSE(exists(file));
    // Deepest first, since a folder can be removed only once it is empty.
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        const Status s = p.remove_directory(utf8(*it));
        EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().text());
    }
    EXPECT_TRUE(p.list_directory(tree.windows_path(), false)->empty());
}

TEST(Win32FileSystem, ANameWithAnUnpairedSurrogateIsFoundAndRemoved)
{
    FixtureTree tree;
    const std::wstring name = std::wstring(L"lone") + wchar_t(0xD800) + L"half.tmp";
    const std::wstring path = wide(tree.windows_path()) + L"\\" + name;
    const DWORD created = create_file(path, 42);
    if (created != 0) {
        GTEST_SKIP() << "this system cannot store a file name with an unpaired surrogate (CreateFileW error "
                     << created << "); Wine 8 refuses such names, so the round trip is checked on Windows only";
    }
    Win32Platform p;
    const auto listed = p.list_directory(tree.windows_path(), true);
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed->size(), 1u);
    const DirEntry& e = listed->front();
    EXPECT_EQ(wide(e.name), name);  // the very same UTF-16 units
    EXPECT_EQ(e.size, 42u);
    // The UTF-8 form from the listing goes back in unchanged; if the lone unit had become a
    // replacement character, file_info would look for another name.
    const std::string again = tree.windows_path() + "\\" + e.name;
    ASSERT_TRUE(p.file_info(again).ok());
    const Status s = p.remove_file(again);
    ASSERT_TRUE(s.ok()) << s.error().text();
    EXPECT_FALSE(exists(path));
}

TEST(Win32FileSystem, AReadOnlyFileIsRemovedWithoutAskingToClearItFirst)
{
    FixtureTree tree;
    tree.write_file("Temp/ro.tmp", 7);
    tree.set_read_only("Temp/ro.tmp");
    Win32Platform p;
    // DeleteFileW by itself refuses a read-only file with an access error, so remove_file has to
    // deal with the attribute; the test clears nothing beforehand.
    const Status removed = p.remove_file(tree.windows_path("Temp/ro.tmp"));
    ASSERT_TRUE(removed.ok()) << removed.error().text();
    EXPECT_FALSE(tree.exists("Temp/ro.tmp"));

    // Clearing the attribute is still there for whoever asks for it.
    tree.write_file("Temp/ro2.tmp", 7);
    tree.set_read_only("Temp/ro2.tmp");
    const std::string path = tree.windows_path("Temp/ro2.tmp");
    ASSERT_TRUE(p.clear_read_only(path).ok());
    EXPECT_FALSE(p.file_info(path)->read_only);
    EXPECT_TRUE(p.clear_read_only(path).ok());  // nothing left to clear
}

// A read-only file that cannot go (a program holds it mapped into memory)
// stays as it was: read-only. Once let go, it goes.
TEST(Win32FileSystem, AReadOnlyFileThatCannotGoKeepsItsAttribute)
{
    FixtureTree tree;
    tree.write_file("Temp/mapped.tmp", 4096);
    const std::string path = tree.windows_path("Temp/mapped.tmp");
    const std::wstring wpath = extended(wide(path));
    // Sharing for deletion is granted so that this handle does not itself cause a sharing
    // violation. What must stop the removal is the mapping made below.
    HANDLE file = CreateFileW(wpath.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Made read-only through the open handle (opening it again by name
    // would collide with the mapping's sharing under Wine).
    FILE_BASIC_INFO basic{};
    // The time fields stay zero, which tells Windows to leave the file's times as they are.
    basic.FileAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic));
    // Sizes 0, 0 map the file at its current length. An empty file cannot be mapped, hence the
    // 4096 bytes written above. Write access still works, because the handle was opened before the
    // file became read-only.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // Makes sure the attribute took hold; otherwise finding it, or not, after the refusal would
    // prove nothing.
    ASSERT_TRUE(GetFileAttributesW(wpath.c_str()) & FILE_ATTRIBUTE_READONLY);
    Win32Platform p;

    const Status refused = p.remove_file(path);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(tree.exists("Temp/mapped.tmp"));
    // A removal that clears the attribute first and then fails has to put it back.
    EXPECT_TRUE(GetFileAttributesW(wpath.c_str()) & FILE_ATTRIBUTE_READONLY);

    // Both must be closed before the second try: the mapping keeps the file in use, and an open
    // handle can keep a deleted name visible until it is closed.
    CloseHandle(mapping);
    CloseHandle(file);
    const Status removed = p.remove_file(path);
    EXPECT_TRUE(removed.ok()) << removed.error().text();
    EXPECT_FALSE(tree.exists("Temp/mapped.tmp"));
}

// A name in a temporary folder that is a hard link to a read-only file
// elsewhere: the name goes, the file elsewhere stays read-only.
TEST(Win32FileSystem, RemovingAHardLinkLeavesTheOtherNameReadOnly)
{
    FixtureTree tree;
    tree.write_file("outside/precious.cfg", 10);
    tree.make_dir("Temp");
    const std::wstring outside = extended(wide(tree.windows_path("outside/precious.cfg")));
    const std::string linked = tree.windows_path("Temp/linked.tmp");
    ASSERT_TRUE(CreateHardLinkW(extended(wide(linked)).c_str(), outside.c_str(), nullptr));
    // Attributes belong to the file and not to a name, so setting this one through the outside
    // name makes the linked name read-only as well. Clearing it in order to delete one name would
    // likewise change the other.
    tree.set_read_only("outside/precious.cfg");
    Win32Platform p;
    const Status removed = p.remove_file(linked);
    ASSERT_TRUE(removed.ok()) << removed.error().text();
    EXPECT_FALSE(tree.exists("Temp/linked.tmp"));
    EXPECT_TRUE(tree.exists("outside/precious.cfg"));
    EXPECT_TRUE(GetFileAttributesW(outside.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST(Win32FileSystem, EachRemovalTakesOnlyItsKindOfEntry)
{
    FixtureTree tree;
    tree.write_file("Temp/file.tmp", 1);
    tree.make_dir("Temp/empty");
    tree.write_file("Temp/full/inside.tmp", 1);
    Win32Platform p;

    struct Case {
        const char* what;
        Status status;
        int code;
        const char* survivor;
    };
    // The calls run here, while the array is filled, and the loop only inspects their results.
    // Each survivor is therefore checked after all the attempts. For the full folder it is the
    // file inside, so neither the folder nor its content may have gone; where the target is
    // missing or a drive root, Temp merely stands for the untouched tree.
    const Case refusals[] = {
        {"remove_file on a folder", p.remove_file(tree.windows_path("Temp/empty")), 336, "Temp/empty"},
        {"remove_directory on a file", p.remove_directory(tree.windows_path("Temp/file.tmp")), ERROR_DIRECTORY,
         "Temp/file.tmp"},
        {"remove_directory on a full folder", p.remove_directory(tree.windows_path("Temp/full")),
         ERROR_DIR_NOT_EMPTY, "Temp/full/inside.tmp"},
        {"remove_file on nothing", p.remove_file(tree.windows_path("Temp/missing")), ERROR_FILE_NOT_FOUND, "Temp"},
        {"remove_file on a drive root", p.remove_file("C:\\"), ERROR_INVALID_PARAMETER, "Temp"},
        {"remove_directory on a drive root", p.remove_directory("C:\\"), ERROR_INVALID_PARAMETER, "Temp"},
        {"clear_read_only on nothing", p.clear_read_only(tree.windows_path("Temp/missing")), ERROR_FILE_NOT_FOUND,
         "Temp"},
    };
    for (const Case& c : refusals) {
        ASSERT_FALSE(c.status.ok()) << c.what;
        EXPECT_EQ(c.status.error().code, c.code) << c.what << ": " << c.status.error().text();
        // The entry is of the wrong kind, missing or not removable at all; none of this may be
        // reported as a lack of rights.
        EXPECT_FALSE(c.status.error().permission_denied) << c.what;
        EXPECT_TRUE(tree.exists(c.survivor)) << c.what;
    }
    // The same two entries go once the matching call is used, so the refusals above were about the
    // kind of entry and nothing else.
    EXPECT_TRUE(p.remove_directory(tree.windows_path("Temp/empty")).ok());
    EXPECT_FALSE(tree.exists("Temp/empty"));
    EXPECT_TRUE(p.remove_file(tree.windows_path("Temp/file.tmp")).ok());
    EXPECT_FALSE(tree.exists("Temp/file.tmp"));
}

TEST(Win32FileSystem, ShortNamesReachTheSameFile)
{
    FixtureTree tree;
    tree.write_file("a folder with a long name/a file with a long name.txt", 3);
    tree.set_read_only("a folder with a long name/a file with a long name.txt");
    const std::wstring long_path = wide(tree.windows_path("a folder with a long name/a file with a long name.txt"));
    wchar_t buf[MAX_PATH];
    const DWORD n = GetShortPathNameW(long_path.c_str(), buf, MAX_PATH);
    const std::wstring short_path(buf, n);
    // Where no component has a short alias, the call gives back the long path, and the test would
    // only repeat the ordinary case.
    if (n == 0 || short_path == long_path)
        GTEST_SKIP() << "this volume keeps no 8.3 names";
    Win32Platform p;
    // The removal checks the handle against the path asked for; a short
    // name is the same place and must not be refused.
    ASSERT_TRUE(p.file_info(utf8(short_path)).ok());
    const Status cleared = p.clear_read_only(utf8(short_path));
    ASSERT_TRUE(cleared.ok()) << cleared.error().text();
    const Status removed = p.remove_file(utf8(short_path));
    ASSERT_TRUE(removed.ok()) << removed.error().text();
    // Looked up by the long name, to show that the short one led to this very file.
    EXPECT_FALSE(exists(long_path));
}

TEST(Win32FileSystem, ALinkToAFolderOutsideIsListedAsLinkAndRemovedAlone)
{
    FixtureTree tree;
    tree.write_file("outside/precious", 5);
    // The attribute serves as a marker: had clear_read_only followed the link, the check of the
    // outside file further down would find it gone.
    tree.set_read_only("outside/precious");
    tree.make_dir("Temp");
    // Two links to the same folder, because each of the two removal calls uses one up.
    if (!tree.make_dir_link("Temp/swapped", tree.native("outside")) ||
        !tree.make_dir_link("Temp/second", tree.native("outside"))) {
        GTEST_SKIP() << "this system makes neither a junction nor a directory symbolic link (Wine 8: "
                        "FSCTL_SET_REPARSE_POINT answers ERROR_NOT_SUPPORTED and CreateSymbolicLinkW creates "
                        "nothing); HostLinksUnderWine checks the refusal with a link made by the host";
    }
    Win32Platform p;
    const auto listed = p.list_directory(tree.windows_path("Temp"), true);
    ASSERT_TRUE(listed.ok());
    auto e = by_name(*listed);
    EXPECT_EQ(e["swapped"].type, EntryType::Link);
    EXPECT_EQ(e["second"].type, EntryType::Link);
    EXPECT_EQ(p.file_info(tree.windows_path("Temp/swapped"))->type, EntryType::Link);
    const auto through = p.list_directory(tree.windows_path("Temp/swapped"), false);
    ASSERT_FALSE(through.ok());  // a link is never listed through
    EXPECT_EQ(through.error().code, kRedirected);

    // A path through the link lies elsewhere: refused, whatever the operation.
    const Status file = p.remove_file(tree.windows_path("Temp/swapped/precious"));
    ASSERT_FALSE(file.ok());
    EXPECT_EQ(file.error().code, kRedirected);
    EXPECT_FALSE(p.clear_read_only(tree.windows_path("Temp/swapped/precious")).ok());
    EXPECT_TRUE(tree.exists("outside/precious"));
    EXPECT_TRUE(p.file_info(tree.windows_path("outside/precious"))->read_only);

    // Removing the link removes the link alone, by either call.
    const Status as_dir = p.remove_directory(tree.windows_path("Temp/swapped"));
    ASSERT_TRUE(as_dir.ok()) << as_dir.error().text();
    // remove_file refuses a real folder but takes a link to one, since the link is an entry of its
    // own and holds nothing.
    const Status as_file = p.remove_file(tree.windows_path("Temp/second"));
    ASSERT_TRUE(as_file.ok()) << as_file.error().text();
    EXPECT_FALSE(tree.exists("Temp/swapped"));
    EXPECT_FALSE(tree.exists("Temp/second"));
    EXPECT_TRUE(tree.exists("outside/precious"));
}

#ifdef SORVANE_HOST_LINK_FIXTURE
TEST(Win32FileSystem, HostLinksUnderWine)
{
    // Made on the host by the build (see host_link_fixture.cmake):
    //   dir/swapped -> ../outside   dir/filelink -> ../outside/precious
    using DosName = wchar_t*(CDECL*)(const char*);
    // Looked up at run time because only Wine's kernel32 exports this function; on Windows the
    // pointer is null and the test is skipped.
    const auto dos_name = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dos_name)
        GTEST_SKIP() << "not running under Wine";
    wchar_t* base = dos_name(SORVANE_HOST_LINK_FIXTURE);
    ASSERT_NE(base, nullptr);
    const std::string root = utf8(base);
    // The caller owns the returned buffer and frees it on the process heap, after utf8 has made
    // its copy.
    HeapFree(GetProcessHeap(), 0, base);
    const std::string precious = root + "\\outside\\precious";
    Win32Platform p;
    // The fixture comes from the build and outlives a run, so damage done by an earlier run would
    // otherwise show up as a puzzling failure below.
    ASSERT_TRUE(p.file_info(precious).ok()) << "rebuild to restore the fixture: " << precious;

    const auto listed = p.list_directory(root + "\\dir", true);
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(by_name(*listed)["swapped"].type, EntryType::Link);  // Wine marks a folder link a reparse point

    // Paths through the link lie elsewhere: the check of the handle against
    // the requested path refuses them.
    const std::pair<const char*, Status> through[] = {
        {"file through the link", p.remove_file(root + "\\dir\\swapped\\precious")},
        {"attributes through the link", p.clear_read_only(root + "\\dir\\swapped\\precious")},
        {"into the bin through the link", p.move_to_recycle_bin(root + "\\dir\\swapped\\precious")},
    };
    for (const auto& [what, status] : through) {
        ASSERT_FALSE(status.ok()) << what;
        EXPECT_EQ(status.error().code, kRedirected) << what << ": " << status.error().text();
    }
    // Wine 8 opens a host link's target even when asked for the link itself,
    // so the links themselves are refused too; a Wine that opens the link
    // may remove it, but never what it points to.
    const std::pair<const char*, Status> links[] = {
        {"link to a file", p.remove_file(root + "\\dir\\filelink")},
        {"link to a folder", p.remove_directory(root + "\\dir\\swapped")},
    };
    for (const auto& [what, status] : links) {
        // Success is accepted as well, but a refusal must carry the redirect code and no other.
        if (!status.ok()) {
            EXPECT_EQ(status.error().code, kRedirected) << what << ": " << status.error().text();
        }
    }
    // This holds whichever way the links were handled: the file and the folder they point to are
    // still there.
    EXPECT_TRUE(p.file_info(precious).ok());
    EXPECT_TRUE(p.file_info(root + "\\outside").ok());
}
#endif
