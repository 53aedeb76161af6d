// A reader opens file after file exactly as open_for_reading opens each one:
// the same file, the same refusals, on either system.
#include "FakePlatform.h"
#include "FileReader.h"
#include "FixtureTree.h"
#include "ReadableFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace sorvane;
using sorvane::testing::FakePlatform;
using sorvane::testing::FixtureTree;

TEST(FileReader, OpensEachFileAsOpenForReadingDoes)
{
    FixtureTree tree;
    tree.write_dense("a/x.bin", 100);
    tree.write_dense("b/y.bin", 5000);
    tree.make_dir("c");
    // a/x.bin comes back after b/y.bin, so the reader is asked again for a file in a directory it
    // has since left. The last three try a directory, a missing file and a file in a missing
    // directory.
    std::vector<std::string> paths = {"a/x.bin", "b/y.bin", "a/x.bin", "c", "a/missing.bin", "missing/x.bin"};
    // The path through a link is tried only where the system lets the test make one.
    if (tree.make_dir_link("to-a", tree.native("a")))
        paths.push_back("to-a/x.bin");
    const std::unique_ptr<PlatformServices> p = FakePlatform::make_test_inner_platform();
    const std::unique_ptr<FileReader> reader = p->file_reader();

    for (const std::string& relative : paths) {
        SCOPED_TRACE(relative);
        const std::string path = tree.windows_path(relative);
        auto alone = p->open_for_reading(path);
        auto read = reader->open(path);
        // This has to stop the test on a mismatch: further down, alone is used on the strength of
        // read's result.
        ASSERT_EQ(read.ok(), alone.ok());
        if (!read) {
            EXPECT_EQ(read.error().code, alone.error().code);
            continue;
        }
        EXPECT_EQ((*read)->identity(), (*alone)->identity());
        const auto info = (*read)->info();
        ASSERT_TRUE(info.ok());
        EXPECT_EQ(info->size, (*alone)->info()->size);
        // The files hold 100 and 5000 bytes, so a full 8 must come back from either handle.
        std::string bytes(8, '\0'), expected(8, '\0');
        EXPECT_EQ((*read)->read_at(0, bytes.data(), bytes.size()).value(), 8u);
        EXPECT_EQ((*alone)->read_at(0, expected.data(), expected.size()).value(), 8u);
        EXPECT_EQ(bytes, expected);
    }
}
