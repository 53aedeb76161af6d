// What a listing with details tells of each entry from the listing itself:
// the room it takes and its identity, the same as the file itself says when
// asked on its own.
#include "FakePlatform.h"
#include "FixtureTree.h"
#include "ReadableFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using sorvane::testing::allocated_on_disk;

namespace {

// The pointer leads into entries itself, so it holds only while that vector lives unchanged. A
// name that is not there gives null.
const DirEntry* entry_named(const std::vector<DirEntry>& entries, const std::string& name)
{
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const DirEntry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace

TEST(ListingDetails, RoomAndIdentityAsTheFileItselfSays)
{
    FixtureTree tree;
    tree.write_dense("dir/dense.bin", 10000);
    // 50 MiB in size, yet it must take less than 1 MiB on disk: a listing that passed the size off
    // as the room taken would fail below.
    tree.write_file("dir/sparse.bin", 50u << 20);
    tree.write_dense("dir/first.bin", 3000);
    std::filesystem::create_hard_link(tree.native("dir/first.bin"), tree.native("dir/second.bin"));
    tree.write_dense("dir/sub/inner.txt", 10);
    const std::unique_ptr<PlatformServices> p = FakePlatform::make_test_inner_platform();

    const auto listed = p->list_directory(tree.windows_path("dir"), true);
    ASSERT_TRUE(listed) << listed.error().text();
    for (const char* name : {"dense.bin", "sparse.bin", "first.bin", "second.bin"}) {
        SCOPED_TRACE(name);
        const DirEntry* e = entry_named(*listed, name);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->stat_ok);
        EXPECT_EQ(e->allocated, allocated_on_disk(tree.native(std::string("dir/") + name)));
        ASSERT_TRUE(e->identity_known);
        // The identity from the listing is held against the one the opened file gives, so that
        // entries and open files can be matched with each other.
        const auto opened = p->open_for_reading(tree.windows_path(std::string("dir/") + name));
        ASSERT_TRUE(opened) << opened.error().text();
        EXPECT_EQ(e->identity, (*opened)->identity());
    }
    // The loop has asserted that each of these names is present, so entry_named() cannot give null
    // here.
    EXPECT_GE(entry_named(*listed, "dense.bin")->allocated, 10000u);
    EXPECT_LT(entry_named(*listed, "sparse.bin")->allocated, 1u << 20);
    // Two names, one file.
    EXPECT_EQ(entry_named(*listed, "first.bin")->identity, entry_named(*listed, "second.bin")->identity);
    EXPECT_NE(entry_named(*listed, "first.bin")->identity, entry_named(*listed, "dense.bin")->identity);
#ifndef _WIN32
    // links counts the names of the file, so first.bin and second.bin together make 2.
    EXPECT_EQ(entry_named(*listed, "first.bin")->links, 2u);
    EXPECT_EQ(entry_named(*listed, "dense.bin")->links, 1u);
#endif
    // The directory is not among the names asserted above and needs its own null check before use.
    const DirEntry* sub = entry_named(*listed, "sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->type, EntryType::Directory);
    EXPECT_FALSE(sub->mount_point);

    // Without details the listing says nothing of them.
    const auto plain = p->list_directory(tree.windows_path("dir"), false);
    ASSERT_TRUE(plain) << plain.error().text();
    // Even dense.bin must show 0 here: without details, 0 stands for not asked, not for a file
    // that takes no room.
    for (const DirEntry& e : *plain) {
        EXPECT_FALSE(e.identity_known) << e.name;
        EXPECT_EQ(e.allocated, 0u) << e.name;
    }
}
