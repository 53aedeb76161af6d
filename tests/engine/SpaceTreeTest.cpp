#include "FakePlatform.h"
#include "FixtureTree.h"
#include "SpaceTree.h"
#include "SpaceTreeBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;
using Kind = SpaceTree::Kind;
using Index = SpaceTree::Index;

namespace {

namespace fs = std::filesystem;

// A file that holds its bytes (FixtureTree makes files above 4 KiB sparse).
void write_dense(const FixtureTree& tree, const std::string& relative, std::size_t size)
{
    const fs::path p = tree.native(relative);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    const std::string block(4096, 'd');
    for (std::size_t left = size; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

// What the file system itself says a file takes, asked of the file alone.
std::uint64_t allocated_on_disk(const fs::path& p)
{
#ifdef _WIN32
    HANDLE h = CreateFileW(p.wstring().c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    FILE_STANDARD_INFO info{};
    const BOOL ok = GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info);
    CloseHandle(h);
    return ok ? static_cast<std::uint64_t>(info.AllocationSize.QuadPart) : UINT64_MAX;
#else
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : UINT64_MAX;
#endif
}

// The entry at a path below the root, by names; kNone when there is none.
Index find(const SpaceTree& tree, const std::string& relative)
{
    Index at = SpaceTree::root();
    std::size_t begin = 0;
    while (begin < relative.size()) {
        std::size_t end = relative.find('\\', begin);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(begin, end - begin);
        Index next = SpaceTree::kNone;
        for (Index c : tree.children(at)) {
            if (tree.name(c) == name)
                next = c;
        }
        if (next == SpaceTree::kNone)
            return next;
        at = next;
        begin = end + 1;
    }
    return at;
}

std::vector<std::string> child_names(const SpaceTree& tree, Index folder)
{
    std::vector<std::string> out;
    for (Index c : tree.children(folder))
        out.emplace_back(tree.name(c));
    return out;
}

// A drive C: mapped onto a scratch folder, and the tree of one folder of it.
struct Drive {
    FixtureTree tree;
    FakePlatform fake;
    Drive()
    {
        tree.make_dir("C");
        fake.map_drive('C', tree.windows_path("C"));
    }
    std::string path(const std::string& relative) const { return relative.empty() ? "C:\\" : "C:\\" + relative; }
    fs::path native(const std::string& relative) const { return tree.native("C\\" + relative); }
    SpaceTree build(const std::string& relative = "", SpaceTreeBuilder::Method method = SpaceTreeBuilder::Method::Walk)
    {
        SpaceTreeBuilder builder(fake);
        builder.set_method(method);
        auto built = builder.build(path(relative));
        if (!built)
            throw std::runtime_error(built.error().text());
        return std::move(*built);
    }
};

}  // namespace

// The fixture of every awkward thing a tree meets, against what the file
// system says of each file on its own.
TEST(SpaceTree, FiguresAgreeWithWhatTheDiskSays)
{
    Drive d;
    FixtureTree& t = d.tree;
    write_dense(t, "C\\top\\dense.bin", 10000);
    t.write_file("C\\top\\sparse.bin", 64ull << 20);  // a hole, nothing written
    write_dense(t, "C\\top\\links\\first.bin", 30000);
    fs::create_hard_link(d.native("top\\links\\first.bin"), d.native("top\\links\\second.bin"));
    fs::create_directories(d.native("top\\elsewhere"));
    fs::create_hard_link(d.native("top\\links\\first.bin"), d.native("top\\elsewhere\\third.bin"));
    t.make_dir("C\\top\\empty");
    std::string deep = "top\\deep";
    for (int i = 0; i < 40; ++i)
        deep += "\\level" + std::to_string(i);
    write_dense(t, "C\\" + deep + "\\bottom.txt", 100);
    const std::string long_name = std::string(251, 'n') + ".txt";  // 255 bytes, the most a name holds
    write_dense(t, "C\\top\\names\\" + long_name, 7);
    const bool have_link = t.make_dir_link("C\\top\\to-deep", d.native("top\\deep"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(d.native("top\\fifo").c_str(), 0600), 0);
    write_dense(t, "C\\top\\names\\bad\xff\xfe.txt", 5);
#endif

    const SpaceTree tree = d.build("top");
    const Index root = SpaceTree::root();
    EXPECT_EQ(tree.root_path(), "C:\\top");
    EXPECT_EQ(tree.name(root), "top");
    EXPECT_EQ(tree.kind(root), Kind::Folder);
    EXPECT_FALSE(tree.partial(root));

    // Each name once, the file with three names counted under one of them.
    std::uint64_t logical = 10000 + (64ull << 20) + 30000 + 100 + 7;
    std::uint64_t files = 5;
#ifndef _WIN32
    logical += 5;
    files += 1;
#endif
    EXPECT_EQ(tree.logical(root), logical);
    EXPECT_EQ(tree.files(root), files);
    EXPECT_EQ(tree.folders(root), 4u + 41u);  // links, elsewhere, empty, names; deep and 40 levels below it

    const Index names[] = {find(tree, "links\\first.bin"), find(tree, "links\\second.bin"),
                           find(tree, "elsewhere\\third.bin")};
    int counted = 0;
    for (Index n : names) {
        ASSERT_NE(n, SpaceTree::kNone);
        if (tree.kind(n) == Kind::File) {
            ++counted;
            EXPECT_EQ(tree.logical(n), 30000u);
            EXPECT_EQ(tree.allocated(n), allocated_on_disk(d.native("top\\links\\first.bin")));
            EXPECT_EQ(tree.hard_link_of(n), SpaceTree::kNone);
        } else {
            EXPECT_EQ(tree.kind(n), Kind::Link);
            EXPECT_EQ(tree.logical(n), 0u);
            EXPECT_EQ(tree.allocated(n), 0u);
            EXPECT_NE(tree.hard_link_of(n), SpaceTree::kNone);
            EXPECT_EQ(tree.kind(tree.hard_link_of(n)), Kind::File);
        }
    }
    EXPECT_EQ(counted, 1);

    // The room each file takes, as the file system gives it for that file.
    for (const char* name : {"dense.bin", "sparse.bin"}) {
        const Index i = find(tree, name);
        ASSERT_NE(i, SpaceTree::kNone) << name;
        EXPECT_EQ(tree.allocated(i), allocated_on_disk(d.native(std::string("top\\") + name))) << name;
    }
    EXPECT_EQ(tree.logical(find(tree, "sparse.bin")), 64ull << 20);
    EXPECT_LT(tree.allocated(find(tree, "sparse.bin")), 1u << 20);
    EXPECT_GE(tree.allocated(find(tree, "dense.bin")), 10000u);

    const Index empty = find(tree, "empty");
    EXPECT_EQ(tree.kind(empty), Kind::Folder);
    EXPECT_TRUE(tree.children(empty).empty());
    EXPECT_EQ(tree.files(empty), 0u);
    const Index bottom = find(tree, deep.substr(4) + "\\bottom.txt");
    ASSERT_NE(bottom, SpaceTree::kNone);
    EXPECT_EQ(tree.path(bottom), "C:\\" + deep + "\\bottom.txt");
    EXPECT_EQ(tree.logical(find(tree, "deep")), 100u);
    EXPECT_EQ(tree.files(find(tree, "deep")), 1u);
    EXPECT_EQ(tree.folders(find(tree, "deep")), 40u);
    EXPECT_EQ(tree.logical(find(tree, "names\\" + long_name)), 7u);

    if (have_link) {
        const Index link = find(tree, "to-deep");
        EXPECT_EQ(tree.kind(link), Kind::Link);
        EXPECT_EQ(tree.allocated(link), 0u);
        EXPECT_TRUE(tree.children(link).empty());
    }
#ifndef _WIN32
    EXPECT_EQ(tree.kind(find(tree, "fifo")), Kind::Other);
    EXPECT_EQ(tree.logical(find(tree, "names\\bad\xff\xfe.txt")), 5u);
    // The whole against du, which counts blocks the same way (each file
    // once, folders' own blocks, links never followed).
    FILE* du = ::popen(("du -sxB1 '" + d.native("top").string() + "'").c_str(), "r");
    ASSERT_NE(du, nullptr);
    unsigned long long du_bytes = 0;
    ASSERT_EQ(std::fscanf(du, "%llu", &du_bytes), 1);
    ::pclose(du);
    EXPECT_EQ(tree.allocated(root), du_bytes);
#endif
}
