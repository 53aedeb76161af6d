#include "Win32RecycleSink.h"

#include "Win32Handle.h"

namespace sorvane::win32 {

BeforeDelete decide_before_delete(DWORD transfer_flags, bool is_requested_item)
{
    if (!is_requested_item)
        return BeforeDelete::AnotherItem;
    if ((transfer_flags & TSF_DELETE_RECYCLE_IF_POSSIBLE) == 0)
        return BeforeDelete::NotRecycled;
    return BeforeDelete::Proceed;
}

HRESULT Win32RecycleSink::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFileOperationProgressSink)) {
        *object = static_cast<IFileOperationProgressSink*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

bool Win32RecycleSink::is_pinned_file(const wchar_t* name) const
{
    // The entry the name leads to now, itself (a link is not followed).
    Win32Handle now(CreateFileW(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr));
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!now.valid() || !GetFileInformationByHandle(now.get(), &a) || !GetFileInformationByHandle(pinned_, &b))
        return false;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool Win32RecycleSink::is_requested_item(IShellItem* item) const
{
    wchar_t* name = nullptr;
    if (!item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name)
        return false;
    // The same name (another name of the same file, a hard link, would go
    // instead of it), and still the same file under it.
    const bool same = CompareStringOrdinal(name, -1, path_.c_str(), static_cast<int>(path_.size()), TRUE) ==
                          CSTR_EQUAL &&
                      is_pinned_file(name);
    CoTaskMemFree(name);
    return same;
}

HRESULT Win32RecycleSink::PreDeleteItem(DWORD flags, IShellItem* item)
{
    asked_ = true;
    decision_ = decide_before_delete(flags, is_requested_item(item));
    // An error here cancels this delete and everything after it: the file stays.
    return decision_ == BeforeDelete::Proceed ? S_OK : HRESULT_FROM_WIN32(ERROR_CANCELLED);
}

HRESULT Win32RecycleSink::PostDeleteItem(DWORD, IShellItem*, HRESULT result, IShellItem* in_bin)
{
    reported_ = true;
    delete_result_ = result;
    now_in_bin_ = in_bin != nullptr;
    return S_OK;
}

}  // namespace sorvane::win32
