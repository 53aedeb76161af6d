/*
 * Checks that a directory listing reports mount points as entries of type Other with mount_point
 * set, while ordinary folders beside them stay Directory. The fixture tree is built first; a child
 * process then mounts over three of its folders and lists the directory that holds them. The
 * child's verdict comes back as text, empty for success and otherwise a description of what went
 * wrong. A skipped run becomes a skipped test, and any other text fails the expectation.
 */
#include "FixtureTree.h"
#include "LinuxPlatform.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace sorvane;
using sorvane::testing::FixtureTree;

namespace {

std::string type_name(EntryType type)
{
    switch (type) {
    case EntryType::File: return "File";
    case EntryType::Directory: return "Directory";
    case EntryType::Link: return "Link";
    case EntryType::Other: return "Other";
    }
    return "?";
}

std::string bind_mount(const std::string& from, const std::string& onto)
{
    if (::mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return "bind mount of " + from + " onto " + onto + " failed: " + std::strerror(errno) + "\n";
    // Empty means success, so callers can append the result to their failures without testing it.
    return {};
}

}  // namespace

// A mount point is listed as an entry that is never entered, whatever is
// mounted there: another file system, or a folder of the same one bound in.
TEST(LinuxMountPoints, AreListedButNeverEntered)
{
    FixtureTree tree;
    tree.write_file("docs/secret.txt", 5);
    tree.write_file("c/dir/plain/f.txt", 1);
    tree.write_file("c/dir/sibling/g.txt", 1);
    // A mount needs an existing directory to cover, so the targets are made beforehand.
    for (const char* point : {"c/dir/bound", "c/dir/bound-sibling", "c/dir/tmpfs"})
        tree.make_dir(point);

    const auto outcome = sorvane::testing::run_in_child([&]() -> std::string {
        std::string failures;
        failures += bind_mount(tree.native("docs"), tree.native("c/dir/bound"));
        // Here the source and the mount point share a parent folder, so a changed device number
        // cannot be what gives the mount away; the tmpfs below covers that easier case.
        failures += bind_mount(tree.native("c/dir/sibling"), tree.native("c/dir/bound-sibling"));
        if (::mount("tmpfs", tree.native("c/dir/tmpfs").c_str(), "tmpfs", 0, "size=1m") != 0)
            failures += "tmpfs mount failed\n";
        // Without its mount a folder would rightly be listed as Directory, so going on would only
        // add misleading failures.
        if (!failures.empty())
            return failures;
        LinuxPlatform p(DriveMap::parse("C=" + tree.native("c").string()));
        const std::pair<const char*, EntryType> expected[] = {
            {"plain", EntryType::Directory},
            {"sibling", EntryType::Directory},
            {"bound", EntryType::Other},
            {"bound-sibling", EntryType::Other},
            {"tmpfs", EntryType::Other},
        };
        // The short and the detailed listing must agree on type and mount_point.
        for (bool details : {false, true}) {
            const auto listed = p.list_directory("C:\\dir", details);
            if (!listed)
                return "listing failed: " + listed.error().text();
            for (const auto& [name, type] : expected) {
                const auto it = std::find_if(listed->begin(), listed->end(),
                                             [&](const DirEntry& e) { return e.name == name; });
                if (it == listed->end())
                    failures += std::string(name) + " not listed\n";
                else if (it->type != type)
                    failures += std::string(name) + " listed as " + type_name(it->type) + "\n";
                else if (it->mount_point != (type == EntryType::Other))
                    failures += std::string(name) + (it->mount_point ? " marked" : " not marked") + " a mount point\n";
            }
        }
        return failures;
    }, true);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.message;
    EXPECT_EQ(outcome.message, "");
}
