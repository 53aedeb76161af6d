// What the Windows platform must never do through a link. The host lays out
// the links (Wine can make none): see host_link_fixture.cmake.
#include "Win32Platform.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

using namespace sorvane;
using namespace sorvane::testing::win32;

#ifdef SORVANE_HOST_LINK_FIXTURE
TEST(Win32SafetyGuards, ClearingReadOnlyOnALinkLeavesItsTargetReadOnly)
{
    using DosName = wchar_t*(CDECL*)(const char*);
    const auto dos_name = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!dos_name)
        GTEST_SKIP() << "not running under Wine";
    wchar_t* base = dos_name(SORVANE_HOST_LINK_FIXTURE);
    ASSERT_NE(base, nullptr);
    const std::wstring root = base;
    HeapFree(GetProcessHeap(), 0, base);
    const std::wstring precious = root + L"\\outside\\precious";
    const DWORD before = GetFileAttributesW(precious.c_str());
    ASSERT_NE(before, INVALID_FILE_ATTRIBUTES) << "rebuild to restore the fixture";
    ASSERT_TRUE(SetFileAttributesW(precious.c_str(), before | FILE_ATTRIBUTE_READONLY));

    Win32Platform p;
    (void)p.clear_read_only(utf8(root + L"\\dir\\filelink"));  // refused under Wine, the link's own on Windows
    const DWORD after = GetFileAttributesW(precious.c_str());
    SetFileAttributesW(precious.c_str(), before & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    ASSERT_NE(after, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(after & FILE_ATTRIBUTE_READONLY);
}
#endif
