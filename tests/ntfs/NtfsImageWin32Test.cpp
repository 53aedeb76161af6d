/*
 * Reads the NTFS test images through Windows file handles and compares the listing with a manifest
 * recorded from a mount of the same image. The images lie on the host, so the fixture needs Wine
 * to translate their path and skips its tests elsewhere. Both image tests share one comparison and
 * differ in how the volume source is opened. A last test checks that a drive without a readable
 * table yields a reason instead.
 */
#ifdef _WIN32

#include "MftReader.h"
#include "VolumeListingPaths.h"
#include "Win32Platform.h"
#include "Win32Text.h"
#include "Win32VolumeSource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <sstream>

namespace sorvane {
namespace {

// The host's path of the images as Wine names it ("Z:\..."); empty when not
// running under Wine.
std::string dos_path(const char* unix_path)
{
    using DosName = wchar_t*(CDECL*)(const char*);
    // Wine's kernel32 exports this function and Windows' own does not, so a null pointer means
    // there is no host path to translate.
    const auto dos_name = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dos_name)
        return {};
    wchar_t* name = dos_name(unix_path);
    if (!name)
        return {};
    const std::string out = win32::to_utf8(name);
    // The name was allocated on the process heap and belongs to the caller, so it is freed here,
    // after the conversion has copied it.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

struct Expected {
    std::string kind;
    std::uint64_t size = 0;
};

// A file that cannot be opened gives the same empty string as an empty file; the fixture relies on
// this to treat a missing skip-reason as no reason.
std::string read_text(const std::string& path)
{
    std::string out;
    FILE* f = _wfopen(win32::to_wide(path).c_str(), L"rb");
    if (!f)
        return out;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        out.append(buffer, n);
    std::fclose(f);
    return out;
}

// What the script saw through the mount, by Windows path.
std::map<std::string, Expected> read_manifest(const std::string& path)
{
    // Each line is one JSON object. The prefix is the one given to VolumeListingPaths below, so
    // both maps use the same keys. A missing file yields an empty map, while a malformed line or a
    // missing key throws and fails the test.
    std::map<std::string, Expected> out;
    std::istringstream in(read_text(path));
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        out["C:\\" + j.at("path").get<std::string>()] = Expected{j.at("kind"), j.at("size")};
    }
    return out;
}

// These words must be spelled as in the manifest, because they are compared as text.
const char* kind_name(EntryType t)
{
    switch (t) {
    case EntryType::File: return "file";
    case EntryType::Directory: return "folder";
    case EntryType::Link: return "link";
    default: return "other";
    }
}

void expect_listing_matches_manifest(mft::VolumeSource& source, const std::map<std::string, Expected>& manifest)
{
    mft::MftReader reader(source);
    auto listing = reader.read();
    ASSERT_TRUE(listing) << listing.error().text();
    EXPECT_EQ(reader.damaged_count(), 0u);
    const VolumeListingPaths paths(*listing, "C:\\");
    std::map<std::string, VolumeEntry> table;
    for (std::size_t i = 0; i < listing->size(); ++i)
        if (auto p = paths.path(i))
            table[*p] = listing->entry(i);
    // Equal counts, together with every manifest path being found below, mean that the table has
    // no extra entries either.
    EXPECT_EQ(table.size(), manifest.size());
    for (const auto& [path, want] : manifest) {
        const auto it = table.find(path);
        // This has to stop the function, since the lines after it dereference the iterator.
        ASSERT_NE(it, table.end()) << "not in the table: " << path;
        EXPECT_EQ(kind_name(it->second.type), want.kind) << path;
        if (want.kind == "file")
            EXPECT_EQ(it->second.size, want.size) << path;
    }
}

class Win32NtfsImage : public ::testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so the bodies can count
    // on an image path and a manifest that is not empty. The base path is checked first because
    // the other paths are built from it.
    void SetUp() override
    {
        const std::string base = dos_path(SORVANE_NTFS_IMAGES);
        if (base.empty())
            GTEST_SKIP() << "not running under Wine: the host's images are out of reach";
        const std::string reason = read_text(base + "\\skip-reason");
        if (!reason.empty())
            GTEST_SKIP() << reason;
        image_ = base + "\\features.img";
        manifest_ = read_manifest(base + "\\features.manifest");
        if (manifest_.empty())
            GTEST_SKIP() << "no images: run the ntfs_images_make test first";
    }
    std::string image_;
    std::map<std::string, Expected> manifest_;
};

TEST_F(Win32NtfsImage, AnImageReadThroughAWindowsHandleListsWhatTheMountShowed)
{
    auto source = Win32VolumeSource::open_file(image_);
    ASSERT_TRUE(source) << source.error().text();
    expect_listing_matches_manifest(**source, manifest_);
}

TEST_F(Win32NtfsImage, ReadsAlignedToWholeSectorsGiveTheSameListing)
{
    // A drive reads whole sectors only: every record read then goes
    // through the sector-sized bounce buffer.
    const std::wstring wide = win32::to_wide(image_);
    win32::Win32Handle h(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(h.valid());
    // The source takes over the handle, and h must not be used afterwards. The 4096 is the sector
    // size to which reads are aligned, although the image is an ordinary file.
    Win32VolumeSource source(std::move(h), image_, 4096);
    expect_listing_matches_manifest(source, manifest_);
}

TEST(Win32WholeDrive, WithoutATableTheCallerIsToldWhyAndWalks)
{
    Win32Platform p;
    // Wine's drives are folders of the host: no NTFS table behind them.
    const WholeDriveListing whole = p.list_whole_drive("C:\\", nullptr);
    EXPECT_FALSE(whole.table);
    EXPECT_FALSE(whole.walk_reason.empty());
    // A folder is turned down for a different reason than a drive without a table, and the text
    // must say so.
    const WholeDriveListing folder = p.list_whole_drive("C:\\windows", nullptr);
    EXPECT_FALSE(folder.table);
    EXPECT_NE(folder.walk_reason.find("no drive root"), std::string::npos);
}

}  // namespace
}  // namespace sorvane

#endif
