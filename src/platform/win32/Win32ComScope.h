#pragma once

#include <objbase.h>

namespace sorvane::win32 {

// COM for the calling thread for one scope. The recycle bin is reached through
// shell objects, and the engine calls it from worker threads that never
// initialised COM. A thread that already runs COM in another apartment is
// left as it is (the shell objects used here work in either).
class Win32ComScope {
public:
    Win32ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~Win32ComScope()
    {
        if (SUCCEEDED(hr_))
            CoUninitialize();
    }
    Win32ComScope(const Win32ComScope&) = delete;
    Win32ComScope& operator=(const Win32ComScope&) = delete;

    // False only when COM cannot be used on this thread at all.
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return hr_; }

private:
    HRESULT hr_;
};

}  // namespace sorvane::win32
