/*
 * Checks which copy of a duplicate group is kept and which copies end up chosen, first by the
 * rules and then by hand. A table of small groups gives the index expected to stay and the reasons
 * for it; group_of turns each entry into a DuplicateGroup. The group goes to automatic_keeper and
 * keep_reasons, then into a DuplicateSelection, and the answers have to agree: the kept copy is
 * the one left unchosen. The second test starts from an automatic choice over two groups and
 * overrides it in one of them.
 */
#include "DuplicateSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sorvane;

namespace {

using Reason = DuplicateSelection::KeepReason;

struct Copy {
    std::string path;
    std::int64_t mtime;
    std::string cleaned_by = {};
    bool in_user_folder = false;
};

// Gives the group and each copy in it the same size, so that the copies differ only in path, time,
// cleaning place and user folder, which are what the rules are tested on.
DuplicateGroup group_of(const std::vector<Copy>& copies)
{
    DuplicateGroup g;
    g.size = 10;
    for (const Copy& c : copies) {
        DuplicateCopy copy;
        copy.path = c.path;
        copy.found.size = 10;
        copy.found.mtime = FileTime{c.mtime, 0};
        copy.cleaned_by = c.cleaned_by;
        copy.in_user_folder = c.in_user_folder;
        g.files.push_back(copy);
    }
    return g;
}

}  // namespace

// Asked for the newest, the age rule turns round; the rules before it and
// after it stand as they are.
TEST(DuplicateSelectionRules, EachRuleDecidesOnlyWhereTheStrongerOnesFindNoDifference)
{
    using Age = DuplicateSelection::AgeRule;
    struct Case {
        const char* name;
        std::vector<Copy> copies;
        std::size_t kept;
        // Compared as a whole vector, so the order of the reasons counts as well as which ones are
        // there.
        std::vector<Reason> reasons;
        Age age = Age::KeepOldest;
    };
    // In the case with three reasons, the Downloads copy drops out first although its time of 1 is
    // older, then Else for lying outside a user folder, and of the two left time 2 beats time 3.
    // In the shortest path case the Chinese path has 12 letters against 13, but would be the
    // longer one if its UTF-8 bytes were counted.
    const Case cases[] = {
        {"outside the cleaned places beats older and in a user folder",
         {{"C:\\U\\Downloads\\r.pdf", 100, "downloads", true}, {"C:\\U\\Stuff\\r.pdf", 900}},
         1, {Reason::OutsideCleanedPlaces}},
        {"every copy cleaned: the other rules choose among them",
         {{"C:\\U\\Downloads\\r.pdf", 100, "downloads", true}, {"C:\\U\\Temp\\r.pdf", 50, "temp"}},
         0, {Reason::InUserFolder}},
        {"a user folder beats an older copy elsewhere",
         {{"C:\\U\\Stuff\\a", 1}, {"C:\\U\\Documents\\a", 9, "", true}},
         1, {Reason::InUserFolder}},
        {"then the oldest",
         {{"C:\\U\\Documents\\a", 9, "", true}, {"C:\\U\\Documents\\Old\\a", 1, "", true}},
         1, {Reason::Oldest}},
        {"then the shortest path, counted in letters",
         {{"C:\\U\\文档\\备份\\a", 5}, {"C:\\U\\Pics\\x\\a", 5}},
         0, {Reason::ShortestPath}},
        {"then the first in path order",
         {{"C:\\U\\b\\a", 5}, {"C:\\U\\a\\a", 5}},
         1, {Reason::FirstInPathOrder}},
        {"one reason per rule that beat another copy, strongest first",
         {{"C:\\U\\Documents\\x", 3, "", true},
          {"C:\\U\\Downloads\\x", 1, "downloads", true},
          {"C:\\U\\Documents\\Old\\x", 2, "", true},
          {"C:\\U\\Else\\x", 1}},
         2, {Reason::OutsideCleanedPlaces, Reason::InUserFolder, Reason::Oldest}},
        {"the newest, when asked for", {{"C:\\U\\Docs\\a", 1}, {"C:\\U\\Docs\\Old\\a", 9}, {"C:\\U\\Docs\\b\\a", 5}},
         1, {Reason::Newest}, Age::KeepNewest},
        {"the newest: outside the cleaned places still first",
         {{"C:\\U\\Downloads\\a", 9, "downloads"}, {"C:\\U\\Docs\\a", 1}}, 1, {Reason::OutsideCleanedPlaces},
         Age::KeepNewest},
        {"the newest: a user folder still before elsewhere",
         {{"C:\\U\\Else\\a", 9}, {"C:\\U\\Documents\\a", 1, "", true}}, 1, {Reason::InUserFolder}, Age::KeepNewest},
        {"the newest: equal times, the shortest path", {{"C:\\U\\longer\\a", 5}, {"C:\\U\\x\\a", 5}}, 1,
         {Reason::ShortestPath}, Age::KeepNewest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DuplicateGroup g = group_of(c.copies);
        EXPECT_EQ(DuplicateSelection::automatic_keeper(g, c.age), c.kept);
        EXPECT_EQ(DuplicateSelection::keep_reasons(g, c.age), c.reasons);

        DuplicateSelection s({g});
        s.choose_automatically(c.age);
        for (std::size_t f = 0; f < c.copies.size(); ++f)
            EXPECT_EQ(s.chosen(0, f), f != c.kept) << f;
    }
}

TEST(DuplicateSelectionRules, TheUserPicksTheCopyToKeep)
{
    DuplicateSelection s({group_of({{"C:\\a", 1}, {"C:\\b", 2}, {"C:\\c", 3}}), group_of({{"C:\\x", 1}, {"C:\\y", 1}})});
    // The first group now keeps C:\a, the oldest. In the second, times and lengths are equal, so
    // path order keeps C:\x.
    s.choose_automatically();
    EXPECT_TRUE(s.keep_only(0, 2));
    EXPECT_EQ((std::vector<bool>{s.chosen(0, 0), s.chosen(0, 1), s.chosen(0, 2)}), (std::vector<bool>{true, true, false}));
    // The other group keeps what it had.
    EXPECT_EQ((std::vector<bool>{s.chosen(1, 0), s.chosen(1, 1)}), (std::vector<bool>{false, true}));
    // Copy 3 and group 2 are each one past the end. The refused calls leave the count at 3: two
    // copies from the first group and one from the second.
    EXPECT_FALSE(s.keep_only(0, 3));
    EXPECT_FALSE(s.keep_only(2, 0));
    EXPECT_EQ(s.chosen_count(), 3);
}

