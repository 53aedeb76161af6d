// One file into the shell's recycle bin.
#include "Win32Platform.h"

#include "Win32ComPtr.h"
#include "Win32ComScope.h"
#include "Win32Error.h"
#include "Win32Path.h"
#include "Win32PinnedEntry.h"
#include "Win32RecycleSink.h"
#include "Win32Text.h"

#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

namespace sorvane {

using namespace win32;

namespace {

SysError refusal(const std::string& path, DWORD code, const std::string& message)
{
    SysError e = error_from_code(path, code);
    e.message = message;
    return e;
}

SysError shell_refusal(const std::string& path, HRESULT hr, const std::string& message)
{
    SysError e = error_from_hresult(path, hr);
    e.message = message + " (" + e.message + ")";
    return e;
}

// "\\?\C:\a" -> "C:\a", "\\?\UNC\server\share\a" -> "\\server\share\a": the
// shell takes no extended-length paths.
std::wstring plain_form(const std::wstring& path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\" + path.substr(7);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// A component ending in a dot or a blank: the shell parses the path the
// ordinary way, which drops them, and would then name another file ("a."
// becomes "a").
bool has_name_the_shell_rewrites(const std::wstring& path)
{
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        if (end > start && (path[end - 1] == L'.' || path[end - 1] == L' '))
            return true;
        start = end + 1;
    }
    return false;
}

SysError rewritten_name_refusal(const std::string& shown)
{
    return refusal(shown, ERROR_INVALID_NAME,
                   "a name ends in a dot or a blank, which the shell would read as another name: not moved");
}

// The path the shell is given: where the pinned handle's file really is, in
// the form the shell parses back to that same file, or an error saying why
// there is none.
Result<std::wstring> shell_path_of(HANDLE pinned, const std::string& shown)
{
    const auto final = final_path(pinned);
    if (!final)
        return refusal(shown, ERROR_PATH_NOT_FOUND, "the file lies where no drive letter reaches: not moved");
    const std::wstring plain = plain_form(*final);
    if (has_name_the_shell_rewrites(plain))
        return rewritten_name_refusal(shown);
    if (plain.size() >= MAX_PATH)
        return refusal(shown, ERROR_FILENAME_EXCED_RANGE, "the path is too long for the shell: not moved");
    // Anything else the ordinary parsing would change (a device name such as
    // "con") would name another file too.
    const auto parsed = read_growing_string(plain.size() + 16, [&plain](wchar_t* buf, std::size_t size) {
        return GetFullPathNameW(plain.c_str(), static_cast<DWORD>(size), buf, nullptr);
    });
    if (!parsed || CompareStringOrdinal(parsed->c_str(), -1, plain.c_str(), -1, FALSE) != CSTR_EQUAL)
        return refusal(shown, ERROR_INVALID_NAME, "the shell would read this path as another file: not moved");
    return plain;
}

// Whether the sink saw the file go into the bin, or else why it stayed.
Status outcome(const Win32RecycleSink& sink, HRESULT performed, BOOL aborted, const std::string& shown)
{
    if (sink.asked() && sink.decision() == BeforeDelete::NotRecycled)
        return refusal(shown, ERROR_CANCELLED,
                       "the recycle bin would not keep this file (too large for it, or its drive's bin removes "
                       "files at once), so it was left in place");
    if (sink.asked() && sink.decision() == BeforeDelete::AnotherItem)
        return refusal(shown, ERROR_CANCELLED, "the shell was about to remove another file, so nothing was moved");
    if (FAILED(performed))
        return shell_refusal(shown, performed, "the shell could not move the file into the recycle bin");
    if (sink.reported() && SUCCEEDED(sink.delete_result()) && !sink.now_in_bin())
        return refusal(shown, ERROR_GEN_FAILURE, "the shell removed the file for good instead of recycling it");
    if (aborted || !sink.asked() || !sink.reported() || FAILED(sink.delete_result()))
        return shell_refusal(shown, sink.reported() ? sink.delete_result() : E_ABORT,
                             "the shell did not move the file into the recycle bin");
    return {};
}

// One file, by its plain path, into the bin: nothing if the shell would
// delete it for good instead. Never anything else than IFileOperation: the
// older SHFileOperationW cannot be stopped before it deletes for good.
Status recycle_through_shell(const std::wstring& plain, HANDLE pinned, const std::string& shown)
{
    Win32ComScope com;
    if (!com.usable())
        return shell_refusal(shown, com.result(), "the shell cannot be used on this thread");
    Win32RecycleSink sink(plain, pinned);  // outlives the operation, which holds references to it
    Win32ComPtr<IFileOperation> operation;
    HRESULT hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation, operation.put_void());
    const char* const missing = "this system's shell cannot move a file into the recycle bin safely";
    if (FAILED(hr))
        return shell_refusal(shown, hr, missing);
    hr = operation->SetOperationFlags(FOF_ALLOWUNDO | FOFX_RECYCLEONDELETE | FOF_NO_UI);
    if (FAILED(hr))
        return shell_refusal(shown, hr, missing);
    DWORD cookie = 0;
    // Without the sink nothing could stop a permanent removal: no sink, no move.
    hr = operation->Advise(&sink, &cookie);
    if (FAILED(hr))
        return shell_refusal(shown, hr, missing);
    Win32ComPtr<IShellItem> item;
    hr = SHCreateItemFromParsingName(plain.c_str(), nullptr, IID_IShellItem, item.put_void());
    if (SUCCEEDED(hr))
        hr = operation->DeleteItem(item.get(), nullptr);
    if (SUCCEEDED(hr))
        hr = operation->PerformOperations();
    BOOL aborted = FALSE;
    if (FAILED(operation->GetAnyOperationsAborted(&aborted)))
        aborted = TRUE;
    operation->Unadvise(cookie);
    return outcome(sink, hr, aborted, shown);
}

}  // namespace

Status Win32Platform::move_to_recycle_bin(const std::string& path)
{
    // Said first, whatever else is wrong with the path: no such name can reach the shell.
    const auto requested = Win32Path::from_utf8(path);
    if (!requested)
        return requested.error();
    if (has_name_the_shell_rewrites(requested->rest()))
        return rewritten_name_refusal(path);
    // The file itself (never what a link points to), and only when the path
    // given leads to it without a link or junction on the way. The shell is
    // given the path the system names that handle by, not the one asked for,
    // and the handle stays open until the shell is done.
    auto entry = Win32PinnedEntry::open(path, FILE_READ_ATTRIBUTES);
    if (!entry)
        return entry.error();
    // Files and links only: a link goes itself, and a real folder is refused.
    if (entry->is_directory() && !entry->is_link())
        return error_from_code(path, ERROR_DIRECTORY);
    const auto plain = shell_path_of(entry->handle(), path);
    if (!plain)
        return plain.error();
    return recycle_through_shell(*plain, entry->handle(), path);
}

}  // namespace sorvane
