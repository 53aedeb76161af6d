// Showing an item in Explorer.
#include "Win32Platform.h"

#include "ContainingFolder.h"
#include "Win32ComScope.h"
#include "Win32Error.h"
#include "Win32Path.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace sorvane {

using namespace win32;

namespace {

// Owns an item ID list made by the shell.
class ItemIdList {
public:
    explicit ItemIdList(PIDLIST_ABSOLUTE list) : list_(list) {}
    ~ItemIdList()
    {
        if (list_)
            ILFree(list_);
    }
    ItemIdList(const ItemIdList&) = delete;
    ItemIdList& operator=(const ItemIdList&) = delete;

    PIDLIST_ABSOLUTE get() const { return list_; }

private:
    PIDLIST_ABSOLUTE list_;
};

// The shell takes no extended-length paths, and its ID lists are made from
// paths of at most MAX_PATH characters: the usual form, or an error.
Result<std::wstring> shell_form(const Win32Path& p)
{
    std::wstring plain = p.full();
    if (plain.compare(0, 4, L"\\\\?\\") == 0 && plain.size() >= 6 && plain[5] == L':')
        plain = plain.substr(4);
    if (plain.size() >= MAX_PATH)
        return error_from_code(p.shown(), ERROR_FILENAME_EXCED_RANGE);
    return plain;
}

// The folder itself in Explorer, nothing selected. SHOpenFolderAndSelectItems
// cannot do this: given a folder's ID list and no selection, it opens the
// folder's parent with the folder selected. The ID list is handed over as it
// is: no command line, no path for a shell to read.
Status open_folder(const std::wstring& folder, const std::string& shown)
{
    ItemIdList list(ILCreateFromPathW(folder.c_str()));
    if (!list.get())
        return error_from_code(shown, ERROR_PATH_NOT_FOUND);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOASYNC: the call may come from a thread that ends right after it.
    info.fMask = SEE_MASK_IDLIST | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpIDList = list.get();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return last_error(shown);
    return {};
}

// Explorer on the item's folder with the item selected. With no selection
// array the ID list names the item itself, and its parent is opened.
Status select_item(const std::wstring& item, const std::string& shown)
{
    ItemIdList list(ILCreateFromPathW(item.c_str()));
    if (!list.get())
        return error_from_code(shown, ERROR_FILE_NOT_FOUND);
    const HRESULT hr = SHOpenFolderAndSelectItems(list.get(), 0, nullptr, 0);
    if (FAILED(hr))
        return error_from_hresult(shown, hr);
    return {};
}

}  // namespace

Status Win32Platform::show_in_folder(const std::string& path)
{
    const auto folder = containing_folder(path);
    if (!folder) {
        SysError e = error_from_code(path, ERROR_BAD_PATHNAME);
        e.message = kNotADrivePath;
        return e;
    }
    auto folder_path = Win32Path::from_utf8(*folder);
    if (!folder_path)
        return folder_path.error();
    const DWORD folder_attributes = GetFileAttributesW(folder_path->full().c_str());
    if (folder_attributes == INVALID_FILE_ATTRIBUTES || !(folder_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DWORD err = folder_attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY;
        if (err == 0)
            err = ERROR_PATH_NOT_FOUND;
        SysError e = error_from_code(*folder, err);
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_DIRECTORY)
            e.message = "the folder no longer exists";
        return e;
    }

    auto item_path = Win32Path::from_utf8(path);
    if (!item_path)
        return item_path.error();
    // Looked at itself: a link is selected, never its target.
    const bool item_there =
        !item_path->is_root() && GetFileAttributesW(item_path->full().c_str()) != INVALID_FILE_ATTRIBUTES;

    // A drive root is its own folder; an item that is gone leaves its folder.
    auto target = item_there ? shell_form(*item_path) : shell_form(*folder_path);
    if (!target)
        return target.error();
    Win32ComScope com;
    if (!com.usable())
        return error_from_hresult(path, com.result());
    return item_there ? select_item(*target, path) : open_folder(*target, *folder);
}

}  // namespace sorvane
