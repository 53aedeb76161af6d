#include "FixtureTree.h"
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

// Only paths that cannot be shown are tried here: a path that can would open
// a real Explorer window. Each is an error that names what is wrong, and
// nothing is opened for it.
TEST(Win32ShowInFolder, APathThatCannotBeShownIsAnError)
{
    FixtureTree tree;
    tree.write_file("file.txt");
    tree.make_dir("Temp");
    const std::string root = tree.windows_path();
    // A drive letter the system does not have.
    std::string no_drive;
    for (char letter = 'Z'; letter >= 'D' && no_drive.empty(); --letter) {
        const std::string r = std::string(1, letter) + ":\\";
        if (GetDriveTypeW(wide(r).c_str()) == DRIVE_NO_ROOT_DIR)
            no_drive = r;
    }
    ASSERT_FALSE(no_drive.empty());
    struct Case {
        std::string path;
        std::string error_path;  // the path the error names
        std::string message;     // empty: the system's own text
    };
    const std::string not_a_drive_path = "not an absolute path on a drive";
    const std::string gone = "the folder no longer exists";
    const std::vector<Case> cases = {
        {"Temp\\item.txt", "Temp\\item.txt", not_a_drive_path},
        {"C:Temp\\item.txt", "C:Temp\\item.txt", not_a_drive_path},
        {"\\Temp\\item.txt", "\\Temp\\item.txt", not_a_drive_path},
        {"\\\\server\\share\\item.txt", "\\\\server\\share\\item.txt", not_a_drive_path},
        {"\\\\?\\" + root + "\\Temp\\item.txt", "\\\\?\\" + root + "\\Temp\\item.txt", not_a_drive_path},
        {"", "", not_a_drive_path},
        {root + "\\Temp\\..\\item.txt", root + "\\Temp\\..\\item.txt", not_a_drive_path},
        {root + "\\Gone\\item.txt", root + "\\Gone", gone},
        {root + "\\Temp\\Gone\\item.txt", root + "\\Temp\\Gone", gone},
        {root + "\\file.txt\\item", root + "\\file.txt", gone},
        {no_drive + "Temp\\item.txt", no_drive + "Temp", ""},
        {no_drive + "item.txt", no_drive, ""},
    };
    Win32Platform p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Status shown = p.show_in_folder(c.path);
        ASSERT_FALSE(shown.ok());
        EXPECT_EQ(shown.error().path, c.error_path);
        if (!c.message.empty()) {
            EXPECT_EQ(shown.error().message, c.message);
        }
        EXPECT_NE(shown.error().code, 0);
    }
}

// The shell makes ID lists only from paths of the usual length: beyond it
// the answer is an error, not a cut path, even where the folder is there.
TEST(Win32ShowInFolder, AFolderBeyondTheShellsPathLengthIsAnError)
{
    FixtureTree tree;
    std::wstring deep = wide(tree.windows_path());
    std::vector<std::wstring> levels;
    for (int i = 0; i < 6; ++i) {
        deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
        ASSERT_TRUE(create_directory(deep)) << GetLastError();
        levels.push_back(deep);
    }
    ASSERT_GT(deep.size(), static_cast<std::size_t>(MAX_PATH));
    Win32Platform p;
    const Status shown = p.show_in_folder(utf8(deep + L"\\gone.txt"));
    ASSERT_FALSE(shown.ok());
    EXPECT_EQ(shown.error().code, ERROR_FILENAME_EXCED_RANGE);
    for (auto it = levels.rbegin(); it != levels.rend(); ++it)
        RemoveDirectoryW(extended_path(*it).c_str());
}
