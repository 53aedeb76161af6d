#pragma once

#include <string>

#include <windows.h>
#include <shobjidl.h>

namespace sorvane::win32 {

// What to answer the shell just before it deletes the one item asked for.
enum class BeforeDelete {
    Proceed,       // the shell will recycle it, and it is the item asked for
    NotRecycled,   // the shell would delete it for good: too large for the bin, or the drive's bin removes at once
    AnotherItem,   // the shell is about to delete something else than was asked for
};

// The decision, apart from COM so that it can be tested as a table. The shell
// clears TSF_DELETE_RECYCLE_IF_POSSIBLE in the flags it hands over when it
// will not (or cannot) recycle the item, whatever the operation asked for;
// then the item must stay.
BeforeDelete decide_before_delete(DWORD transfer_flags, bool is_requested_item);

// Watches a shell file operation that moves one file into the recycle bin,
// and cancels it before anything is deleted unless the shell will recycle
// that very file. Lives on the stack of the call that runs the operation;
// the shell's references do not own it.
class Win32RecycleSink : public IFileOperationProgressSink {
public:
    // `path`: the file as the operation was given it ("C:\a\b.txt");
    // `pinned`: a handle of that very file, held open by the caller until
    // the operation ends. The shell parses the path afresh, so a folder on
    // the way swapped for a junction meanwhile would make it name another
    // file: the item about to be deleted must still be the pinned one.
    Win32RecycleSink(std::wstring path, HANDLE pinned) : path_(std::move(path)), pinned_(pinned) {}
    virtual ~Win32RecycleSink() = default;

    // What happened, once PerformOperations has returned.
    bool asked() const { return asked_; }                 // the shell came to the item
    BeforeDelete decision() const { return decision_; }   // what it was told then
    bool reported() const { return reported_; }           // it said how the delete went
    HRESULT delete_result() const { return delete_result_; }
    bool now_in_bin() const { return now_in_bin_; }       // it named the item's place in the bin

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE PreDeleteItem(DWORD flags, IShellItem* item) override;
    HRESULT STDMETHODCALLTYPE PostDeleteItem(DWORD flags, IShellItem* item, HRESULT result,
                                             IShellItem* in_bin) override;

    HRESULT STDMETHODCALLTYPE StartOperations() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FinishOperations(HRESULT) override { return S_OK; }
    // The operation only deletes: anything else it would do is refused.
    HRESULT STDMETHODCALLTYPE PreRenameItem(DWORD, IShellItem*, LPCWSTR) override { return E_ABORT; }
    HRESULT STDMETHODCALLTYPE PostRenameItem(DWORD, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return E_ABORT; }
    HRESULT STDMETHODCALLTYPE PostMoveItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR) override { return E_ABORT; }
    HRESULT STDMETHODCALLTYPE PostCopyItem(DWORD, IShellItem*, IShellItem*, LPCWSTR, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PreNewItem(DWORD, IShellItem*, LPCWSTR) override { return E_ABORT; }
    HRESULT STDMETHODCALLTYPE PostNewItem(DWORD, IShellItem*, LPCWSTR, LPCWSTR, DWORD, HRESULT, IShellItem*) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UpdateProgress(UINT, UINT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResetTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE PauseTimer() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResumeTimer() override { return S_OK; }

private:
    bool is_requested_item(IShellItem* item) const;

    bool is_pinned_file(const wchar_t* name) const;

    std::wstring path_;
    HANDLE pinned_;
    bool asked_ = false;
    BeforeDelete decision_ = BeforeDelete::NotRecycled;
    bool reported_ = false;
    HRESULT delete_result_ = E_FAIL;
    bool now_in_bin_ = false;
};

}  // namespace sorvane::win32
