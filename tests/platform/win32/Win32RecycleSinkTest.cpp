#include "FixtureTree.h"
#include "Win32ComPtr.h"
#include "Win32ComScope.h"
#include "Win32Handle.h"
#include "Win32RecycleSink.h"
#include "Win32TestSupport.h"

#include <gtest/gtest.h>

#include <shobjidl.h>

using namespace sorvane::win32;
using namespace sorvane::testing::win32;
using sorvane::testing::FixtureTree;

// The shell clears TSF_DELETE_RECYCLE_IF_POSSIBLE for an item it is about to
// delete for good: whatever else the flags say, only that bit, on the item
// asked for, lets the delete go on.
TEST(Win32RecycleSink, LetsTheShellDeleteOnlyWhatItWillRecycle)
{
    struct Case {
        DWORD flags;
        bool requested_item;
        BeforeDelete expected;
    };
    const DWORD everything_else = ~static_cast<DWORD>(TSF_DELETE_RECYCLE_IF_POSSIBLE);
    const Case cases[] = {
        {TSF_NORMAL, true, BeforeDelete::NotRecycled},
        {TSF_DELETE_RECYCLE_IF_POSSIBLE, true, BeforeDelete::Proceed},
        {TSF_DELETE_RECYCLE_IF_POSSIBLE | TSF_USE_FULL_ACCESS | TSF_SUSPEND_SHELLEVENTS, true, BeforeDelete::Proceed},
        {TSF_USE_FULL_ACCESS | TSF_OVERWRITE_EXIST | TSF_ALLOW_DECRYPTION, true, BeforeDelete::NotRecycled},
        {everything_else, true, BeforeDelete::NotRecycled},
        {0xFFFFFFFFu, true, BeforeDelete::Proceed},
        {TSF_DELETE_RECYCLE_IF_POSSIBLE, false, BeforeDelete::AnotherItem},
        {TSF_NORMAL, false, BeforeDelete::AnotherItem},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decide_before_delete(c.flags, c.requested_item), c.expected)
            << std::hex << c.flags << " requested " << c.requested_item;
}

// The sink as the shell calls it: it answers with an error, which cancels
// the delete, unless the shell will recycle the very item asked for: the
// same name, and under it still the file the caller holds open (a folder
// swapped for a junction after the caller's check would make the shell's
// fresh parse of the name reach another file).
TEST(Win32RecycleSink, AnswersTheShellAndRemembersWhatItSaid)
{
    Win32ComScope com;
    ASSERT_TRUE(com.usable());
    FixtureTree tree;
    const std::wstring asked = wide(tree.windows_path("asked.bin"));
    const std::wstring other = wide(tree.windows_path("other.bin"));
    ASSERT_EQ(create_file(asked, 3), 0u);
    ASSERT_EQ(create_file(other, 3), 0u);
    Win32Handle pinned(CreateFileW(asked.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(pinned.valid());
    Win32ComPtr<IShellItem> asked_item;
    Win32ComPtr<IShellItem> other_item;
    ASSERT_TRUE(SUCCEEDED(SHCreateItemFromParsingName(asked.c_str(), nullptr, IID_IShellItem, asked_item.put_void())));
    ASSERT_TRUE(SUCCEEDED(SHCreateItemFromParsingName(other.c_str(), nullptr, IID_IShellItem, other_item.put_void())));

    struct Case {
        DWORD flags;
        IShellItem* item;
        bool proceeds;
        BeforeDelete decision;
    };
    const Case cases[] = {
        {TSF_DELETE_RECYCLE_IF_POSSIBLE, asked_item.get(), true, BeforeDelete::Proceed},
        {TSF_NORMAL, asked_item.get(), false, BeforeDelete::NotRecycled},
        {TSF_DELETE_RECYCLE_IF_POSSIBLE, other_item.get(), false, BeforeDelete::AnotherItem},
        {TSF_DELETE_RECYCLE_IF_POSSIBLE, nullptr, false, BeforeDelete::AnotherItem},
    };
    for (const Case& c : cases) {
        Win32RecycleSink sink(asked, pinned.get());
        EXPECT_FALSE(sink.asked());
        const HRESULT answer = sink.PreDeleteItem(c.flags, c.item);
        EXPECT_EQ(SUCCEEDED(answer), c.proceeds) << std::hex << answer;
        EXPECT_TRUE(sink.asked());
        EXPECT_EQ(sink.decision(), c.decision);
    }

    // The name now leads to another file: the pinned one was moved away
    // and a new one took its name.
    ASSERT_TRUE(MoveFileW(asked.c_str(), (asked + L".moved").c_str()));
    ASSERT_EQ(create_file(asked, 3), 0u);
    {
        Win32RecycleSink sink(asked, pinned.get());
        EXPECT_TRUE(FAILED(sink.PreDeleteItem(TSF_DELETE_RECYCLE_IF_POSSIBLE, asked_item.get())));
        EXPECT_EQ(sink.decision(), BeforeDelete::AnotherItem);
    }

    Win32RecycleSink sink(asked, pinned.get());
    EXPECT_EQ(sink.PostDeleteItem(TSF_DELETE_RECYCLE_IF_POSSIBLE, asked_item.get(), S_OK, other_item.get()), S_OK);
    EXPECT_TRUE(sink.reported());
    EXPECT_TRUE(sink.now_in_bin());
    EXPECT_EQ(sink.delete_result(), S_OK);
    // The operation only deletes: a copy, move, rename or new item is refused.
    EXPECT_TRUE(FAILED(sink.PreMoveItem(0, asked_item.get(), other_item.get(), nullptr)));
    EXPECT_TRUE(FAILED(sink.PreCopyItem(0, asked_item.get(), other_item.get(), nullptr)));
}
