#include "FixtureTree.h"
#include "LinuxDirectoryReader.h"
#include "NativeFd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <vector>

using namespace sorvane;
using sorvane::testing::FixtureTree;

namespace {

// The real getdents64 with a buffer so small that each call brings one or
// two entries, failing with `fault` from call `fail_at` on (0: never).
struct SmallReads {
    int calls = 0;
    int fail_at = 0;
    int fault = EIO;

    LinuxDirectoryReader::ReadCall call()
    {
        return [this](int fd, void* buffer, std::size_t) -> long {
            if (++calls == fail_at) {
                errno = fault;
                return -1;
            }
            return LinuxDirectoryReader::system_getdents64(fd, buffer, 64);
        };
    }
};

std::vector<std::string> sorted_names(const std::vector<DirEntry>& entries)
{
    std::vector<std::string> out;
    for (const DirEntry& e : entries)
        out.push_back(e.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(LinuxDirectoryReader, AListingCutShortByAReadErrorFails)
{
    FixtureTree tree;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"})
        tree.write_file(std::string("dir/") + name, 3);
    const std::vector<std::string> all{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"};

    struct Case {
        int fail_at;
        int fault;
    };
    // 0: never fails (the control); 1: fails at once; 3: fails midway, after
    // entries have come in.
    for (const Case c : {Case{0, 0}, Case{1, EIO}, Case{3, EIO}, Case{3, ENOENT}}) {
        NativeFd fd(::open(tree.native("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(fd.valid());
        SmallReads reads;
        reads.fail_at = c.fail_at;
        reads.fault = c.fault;
        const auto listed = LinuxDirectoryReader(reads.call()).list(fd.get(), "C:\\dir", true, {});
        if (c.fail_at == 0) {
            ASSERT_TRUE(listed.ok());
            EXPECT_EQ(sorted_names(*listed), all);
            EXPECT_GT(reads.calls, 3);  // small reads: the case at 3 is really midway
            continue;
        }
        ASSERT_FALSE(listed.ok()) << "failing at call " << c.fail_at;
        EXPECT_EQ(listed.error().code, c.fault);
        EXPECT_EQ(listed.error().path, "C:\\dir");
    }
}
