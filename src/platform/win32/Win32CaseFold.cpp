#include "CaseFold.h"

#include "Win32Text.h"

#include <windows.h>

namespace sorvane {

namespace {

using UpcaseFn = WCHAR(NTAPI*)(WCHAR);

// ntdll's upper-casing of one UTF-16 unit: the table that the file system
// and CompareStringOrdinal(..., TRUE) compare names by. Looked up once; ntdll
// is in every process.
UpcaseFn upcase_function()
{
    static const UpcaseFn upcase = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<UpcaseFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlUpcaseUnicodeChar")))
                     : nullptr;
    }();
    return upcase;
}

}  // namespace

std::string fold_case(std::string_view text)
{
    std::wstring wide = win32::to_wide(std::string(text));
    const UpcaseFn upcase = upcase_function();
    for (wchar_t& unit : wide) {
        if (upcase)
            unit = upcase(unit);
        else if (unit >= L'a' && unit <= L'z')
            unit = static_cast<wchar_t>(unit - 32);  // never reached on a real system
    }
    return win32::to_utf8(wide);
}

}  // namespace sorvane
