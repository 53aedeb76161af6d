// On Windows names are compared by the system's upper-casing table, as
// CompareStringOrdinal(..., TRUE) compares them.
#include "CaseFold.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;

namespace {

int ordinal_ignoring_case(wchar_t a, wchar_t b)
{
    return CompareStringOrdinal(&a, 1, &b, 1, TRUE);
}

}  // namespace

// Every UTF-16 unit folds to one unit that the system's comparison takes
// for the same letter, and two units fold alike exactly when the system
// takes them for the same letter: the distinct folds, in order, each
// compare strictly below the next.
TEST(Win32CaseFold, AgreesWithTheSystemsComparisonForEveryUnit)
{
    std::set<wchar_t> folds;
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        const wchar_t unit = static_cast<wchar_t>(u);
        const std::wstring folded = wide(fold_case(sorvane::win32::to_utf8(&unit, 1)));
        ASSERT_EQ(folded.size(), 1u) << std::hex << u;
        ASSERT_EQ(ordinal_ignoring_case(unit, folded[0]), CSTR_EQUAL) << std::hex << u;
        folds.insert(folded[0]);
    }
    wchar_t previous = 0;
    bool first = true;
    for (const wchar_t f : folds) {
        if (!first)
            ASSERT_EQ(ordinal_ignoring_case(previous, f), CSTR_LESS_THAN) << std::hex << unsigned(previous);
        previous = f;
        first = false;
    }
}

TEST(Win32CaseFold, PathsThatDifferInCaseOnlyFoldAlike)
{
    EXPECT_EQ(fold_case("C:\\Users\\\xC3\xA9t\xC3\xA9\\report.DOCX"), fold_case("c:\\USERS\\\xC3\x89T\xC3\x89\\REPORT.docx"));
    EXPECT_EQ(fold_case("C:\\\xD0\xBF\xD1\x80\xD0\xBE"), fold_case("C:\\\xD0\x9F\xD0\xA0\xD0\x9E"));
    EXPECT_NE(fold_case("C:\\a\\b"), fold_case("C:\\a\\c"));
    // A lone surrogate, as a listing can give it, survives the fold.
    const wchar_t lone[] = {L'a', 0xD800, L'b'};
    EXPECT_EQ(wide(fold_case(sorvane::win32::to_utf8(lone, 3))), (std::wstring{L'A', 0xD800, L'B'}));
}
