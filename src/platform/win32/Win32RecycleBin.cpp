#include "Win32RecycleBin.h"

#include "RecycleBinComparison.h"
#include "Win32ComPtr.h"
#include "Win32ComScope.h"
#include "Win32Error.h"
#include "Win32FileTime.h"
#include "Win32Text.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include <windows.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

namespace sorvane::win32 {

namespace {

const char* const kBinName = "recycle bin";

// PKEY_Size: the size column of shell folders; in the recycle bin it is the
// item's original size (a folder's whole tree).
const SHCOLUMNID kSizeColumn = {{0xB725F130, 0x47EF, 0x101A, {0xA5, 0xF1, 0x02, 0x60, 0x8C, 0x9E, 0xEB, 0xAC}}, 12};

// PSGUID_DISPLACED / PID_DISPLACED_FROM: the folder an item of the bin was
// deleted from.
const SHCOLUMNID kDisplacedFromColumn = {
    {0x9B174B33, 0x40FF, 0x11D2, {0xA2, 0x7E, 0x00, 0xC0, 0x4F, 0xC3, 0x08, 0x71}}, 2};

// PID_DISPLACED_DATE: when the item was deleted (the shell gives it in UTC).
const SHCOLUMNID kDisplacedDateColumn = {
    {0x9B174B33, 0x40FF, 0x11D2, {0xA2, 0x7E, 0x00, 0xC0, 0x4F, 0xC3, 0x08, 0x71}}, 3};

using EmptyRecycleBinFn = HRESULT(WINAPI*)(HWND, LPCWSTR, DWORD);
using QueryRecycleBinFn = HRESULT(WINAPI*)(LPCWSTR, LPSHQUERYRBINFO);

struct BinFunctions {
    EmptyRecycleBinFn empty = nullptr;
    QueryRecycleBinFn query = nullptr;
};

// Looked up once and kept: shell32 stays loaded for the life of the process.
const BinFunctions& bin_functions()
{
    static const BinFunctions functions = [] {
        BinFunctions f;
        HMODULE shell32 = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (shell32) {
            f.empty = reinterpret_cast<EmptyRecycleBinFn>(
                reinterpret_cast<void*>(GetProcAddress(shell32, "SHEmptyRecycleBinW")));
            f.query = reinterpret_cast<QueryRecycleBinFn>(
                reinterpret_cast<void*>(GetProcAddress(shell32, "SHQueryRecycleBinW")));
        }
        return f;
    }();
    return functions;
}

struct CoTaskMemDeleter {
    void operator()(void* p) const { CoTaskMemFree(p); }
};
using ItemIdList = std::unique_ptr<ITEMIDLIST, CoTaskMemDeleter>;

bool running_under_wine()
{
    static const bool wine = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

std::optional<std::uint64_t> variant_size(const VARIANT& v)
{
    switch (v.vt) {
    case VT_UI8: return v.ullVal;
    case VT_UI4: return v.ulVal;
    case VT_UINT: return v.uintVal;
    case VT_I8: return v.llVal >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(v.llVal)) : std::nullopt;
    case VT_I4: return v.lVal >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(v.lVal)) : std::nullopt;
    case VT_INT: return v.intVal >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(v.intVal)) : std::nullopt;
    default: return std::nullopt;
    }
}

// Wine's recycle-bin folder implements no GetDetailsEx, and its size column
// is text rounded to kilobytes. Its item identifiers hold the find data of
// the file in the host's Trash folder (a zero type byte, WIN32_FIND_DATAW,
// then the Trash file's name). Only an identifier of exactly that shape is
// read.
std::optional<WIN32_FIND_DATAW> wine_find_data(LPCITEMIDLIST child)
{
    if (!running_under_wine())
        return std::nullopt;
    const std::size_t cb = child->mkid.cb;
    const std::size_t head = sizeof(child->mkid.cb) + 1 + sizeof(WIN32_FIND_DATAW);
    if (cb < head + sizeof(wchar_t) || child->mkid.abID[0] != 0)
        return std::nullopt;
    const std::size_t name_bytes = cb - head;
    const auto* bytes = reinterpret_cast<const unsigned char*>(child);
    if (name_bytes % sizeof(wchar_t) != 0 || bytes[cb - 1] != 0 || bytes[cb - 2] != 0)
        return std::nullopt;
    WIN32_FIND_DATAW data;
    std::memcpy(&data, child->mkid.abID + 1, sizeof data);
    return data;
}

// The exact size there; a folder's size is not recorded, so it stays unknown.
std::optional<std::uint64_t> wine_item_size(LPCITEMIDLIST child)
{
    const auto data = wine_find_data(child);
    if (!data || (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return (static_cast<std::uint64_t>(data->nFileSizeHigh) << 32) | data->nFileSizeLow;
}

std::optional<std::uint64_t> item_size(IShellFolder2* bin, LPCITEMIDLIST child)
{
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = bin->GetDetailsEx(child, &kSizeColumn, &v);
    if (SUCCEEDED(hr)) {
        const auto size = variant_size(v);
        VariantClear(&v);
        return size;
    }
    if (hr == E_NOTIMPL)
        return wine_item_size(child);
    return std::nullopt;
}

// When the item was deleted, where the shell says so: Wine's bin implements
// no GetDetailsEx, and a date shown only as text in the user's format is not
// read back.
std::optional<FileTime> deletion_time(IShellFolder2* bin, LPCITEMIDLIST child)
{
    VARIANT v;
    VariantInit(&v);
    if (FAILED(bin->GetDetailsEx(child, &kDisplacedDateColumn, &v)))
        return std::nullopt;
    std::optional<FileTime> when;
    SYSTEMTIME st{};
    FILETIME ft{};
    if (v.vt == VT_DATE && VariantTimeToSystemTime(v.date, &st) && SystemTimeToFileTime(&st, &ft))
        when = filetime_to_file_time(ft);
    VariantClear(&v);
    return when;
}

// A folder deleted whole. A zip file is a folder to the shell too, but it is
// also a stream: only a real folder counts. Wine's bin says it in the find
// data its identifiers carry.
bool is_folder_item(IShellFolder2* bin, LPCITEMIDLIST child)
{
    if (const auto data = wine_find_data(child))
        return (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_STREAM;
    LPCITEMIDLIST children[] = {child};
    if (FAILED(bin->GetAttributesOf(1, children, &attributes)))
        return false;
    return (attributes & SFGAO_FOLDER) && !(attributes & SFGAO_STREAM);
}

std::optional<std::string> strret_text(STRRET& value, LPCITEMIDLIST child)
{
    wchar_t* text = nullptr;
    if (FAILED(StrRetToStrW(&value, child, &text)) || !text)
        return std::nullopt;
    std::string out = to_utf8(text, std::wcslen(text));
    CoTaskMemFree(text);
    return out;
}

std::string display_name(IShellFolder2* bin, LPCITEMIDLIST child, SHGDNF form)
{
    STRRET name{};
    if (FAILED(bin->GetDisplayNameOf(child, form, &name)))
        return {};
    return strret_text(name, child).value_or(std::string());
}

std::string item_path(IShellFolder2* bin, LPCITEMIDLIST child)
{
    return display_name(bin, child, SHGDN_FORPARSING);
}

bool ends_with_ascii_nocase(const std::string& text, const std::string& tail)
{
    if (tail.size() > text.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[text.size() - tail.size() + i]);
        const auto b = static_cast<unsigned char>(tail[i]);
        if (std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

// The column that shows a property, for a folder that answers by column
// only (Wine's bin implements no GetDetailsEx). -1 when it has none.
int column_of(IShellFolder2* bin, const SHCOLUMNID& wanted)
{
    for (UINT column = 0; column < 64; ++column) {
        SHCOLUMNID id{};
        if (FAILED(bin->MapColumnToSCID(column, &id)))
            return -1;
        if (IsEqualGUID(id.fmtid, wanted.fmtid) && id.pid == wanted.pid)
            return static_cast<int>(column);
    }
    return -1;
}

// The folder the item was deleted from, as the bin reports it.
std::optional<std::string> displaced_from(IShellFolder2* bin, LPCITEMIDLIST child, int from_column)
{
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = bin->GetDetailsEx(child, &kDisplacedFromColumn, &v);
    if (SUCCEEDED(hr)) {
        std::optional<std::string> folder;
        if (v.vt == VT_BSTR && v.bstrVal)
            folder = to_utf8(v.bstrVal, SysStringLen(v.bstrVal));
        VariantClear(&v);
        return folder;
    }
    if (from_column < 0)
        return std::nullopt;
    SHELLDETAILS details{};
    if (FAILED(bin->GetDetailsOf(child, static_cast<UINT>(from_column), &details)))
        return std::nullopt;
    return strret_text(details.str, child);
}

std::optional<std::string> original_path_of(IShellFolder2* bin, LPCITEMIDLIST child, int from_column,
                                            const std::string& bin_file)
{
    const auto folder = displaced_from(bin, child, from_column);
    if (!folder)
        return std::nullopt;
    return Win32RecycleBin::original_path(*folder, display_name(bin, child, SHGDN_INFOLDER), bin_file);
}


}  // namespace

std::optional<std::string> Win32RecycleBin::original_path(const std::string& folder, std::string name,
                                                          const std::string& bin_file)
{
    // A display name leaves out the extension when Explorer hides known
    // ones; the item's own file in the bin ("$R" and six characters) keeps
    // the original's extension, which is put back.
    const std::string own = bin_file.substr(bin_file.find_last_of('\\') + 1);
    const auto dot = own.rfind('.');
    if (own.rfind("$R", 0) == 0 && dot != std::string::npos && dot + 1 < own.size() && !name.empty() &&
        !ends_with_ascii_nocase(name, own.substr(dot)))
        name += own.substr(dot);

    // Only a full path is a name the user can look for: a drive's folder
    // ("C:\...") or a share's ("\\server\share\..."), and one name below it.
    const bool on_drive = folder.size() >= 3 && std::isalpha(static_cast<unsigned char>(folder[0])) &&
                          folder[1] == ':' && folder[2] == '\\';
    const bool on_share = folder.size() > 2 && folder[0] == '\\' && folder[1] == '\\';
    if ((!on_drive && !on_share) || name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/") != std::string::npos)
        return std::nullopt;
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool Win32RecycleBin::available()
{
    const BinFunctions& f = bin_functions();
    return f.empty && f.query;
}

namespace {

// The shell's recycle-bin folder, bound, with its own identifier.
struct BoundBin {
    ItemIdList id;
    Win32ComPtr<IShellFolder2> folder;
};

Result<BoundBin> bind_bin()
{
    Win32ComPtr<IShellFolder> desktop;
    HRESULT hr = SHGetDesktopFolder(desktop.put());
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    PIDLIST_ABSOLUTE raw_bin = nullptr;
    hr = SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &raw_bin);
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    BoundBin bin;
    bin.id.reset(raw_bin);
    hr = desktop->BindToObject(bin.id.get(), nullptr, IID_IShellFolder2, bin.folder.put_void());
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    return bin;
}

// Each item of the bin with its identifier, which lives as long as `children`.
Result<RecycleBinListing> list_items(IShellFolder2* bin, std::vector<ItemIdList>& children)
{
    Win32ComPtr<IEnumIDList> found;
    HRESULT hr = bin->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN |
                                               SHCONTF_INCLUDESUPERHIDDEN, found.put());
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    RecycleBinListing listing;
    if (!found)
        return listing;  // S_FALSE: nothing to enumerate
    const int from_column = column_of(bin, kDisplacedFromColumn);
    for (;;) {
        PITEMID_CHILD raw_child = nullptr;
        ULONG fetched = 0;
        hr = found->Next(1, &raw_child, &fetched);
        if (hr != S_OK || fetched == 0)
            break;
        ItemIdList child(raw_child);
        RecycleBinItem item;
        item.path = item_path(bin, child.get());
        item.size = item_size(bin, child.get());
        item.original_path = original_path_of(bin, child.get(), from_column, item.path);
        item.folder = is_folder_item(bin, child.get());
        item.deleted = deletion_time(bin, child.get());
        listing.items.push_back(std::move(item));
        children.push_back(std::move(child));
    }
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    return listing;
}

// Deletes the given items of the bin for good, without any window.
Status delete_items(LPCITEMIDLIST bin_id, const std::vector<LPCITEMIDLIST>& children)
{
    if (children.empty())
        return {};
    // The shell's file operation, as Explorer deletes an item from the bin:
    // for good (no undo), and with no confirmation, progress or error window.
    Win32ComPtr<IFileOperation> operation;
    HRESULT hr = CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL, IID_IFileOperation, operation.put_void());
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    hr = operation->SetOperationFlags(FOF_NO_UI);
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    for (LPCITEMIDLIST child : children) {
        const ItemIdList full(ILCombine(bin_id, child));
        if (!full)
            return error_from_hresult(kBinName, E_OUTOFMEMORY);
        Win32ComPtr<IShellItem> item;
        hr = SHCreateItemFromIDList(full.get(), IID_IShellItem, item.put_void());
        if (SUCCEEDED(hr))
            hr = operation->DeleteItem(item.get(), nullptr);
        if (FAILED(hr))
            return error_from_hresult(kBinName, hr);
    }
    hr = operation->PerformOperations();
    if (FAILED(hr))
        return error_from_hresult(kBinName, hr);
    return {};
}

}  // namespace

Result<RecycleBinListing> Win32RecycleBin::list()
{
    Win32ComScope com;
    if (!com.usable())
        return error_from_hresult(kBinName, com.result());
    auto bin = bind_bin();
    if (!bin)
        return bin.error();
    std::vector<ItemIdList> children;
    return list_items(bin->folder.get(), children);
}

Result<RecycleBinEmptying> Win32RecycleBin::empty(const RecycleBinFilter& may_go)
{
    Win32ComScope com;
    if (!com.usable())
        return error_from_hresult(kBinName, com.result());
    auto bin = bind_bin();
    if (!bin)
        return bin.error();
    std::vector<ItemIdList> children;
    const auto before = list_items(bin->folder.get(), children);
    if (!before)
        return before.error();
    std::vector<RecycleBinItem> going;
    std::vector<LPCITEMIDLIST> going_ids;
    for (std::size_t i = 0; i < before->items.size(); ++i) {
        if (!may_go || may_go(before->items[i])) {
            going.push_back(before->items[i]);
            going_ids.push_back(children[i].get());
        }
    }
    const auto kept = static_cast<std::int64_t>(before->items.size() - going.size());
    // The shell's own empty takes everything: only when nothing is to stay.
    const Status emptied = kept == 0 ? empty_all() : delete_items(bin->id.get(), going_ids);
    RecycleBinEmptying result = compare_recycle_bin(going, list(), emptied);
    result.kept = kept;
    return result;
}

Status Win32RecycleBin::empty_all()
{
    const BinFunctions& f = bin_functions();
    if (!f.empty)
        return error_from_code(kBinName, ERROR_PROC_NOT_FOUND);
    Win32ComScope com;
    const HRESULT hr = f.empty(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
    if (SUCCEEDED(hr))
        return {};
    if (hr == E_UNEXPECTED && f.query) {
        // The shell's answer for a bin that is already empty. It is trusted
        // only when the bin really holds nothing.
        SHQUERYRBINFO info{};
        info.cbSize = sizeof info;
        if (SUCCEEDED(f.query(nullptr, &info)) && info.i64NumItems == 0)
            return {};
    }
    return error_from_hresult(kBinName, hr);
}

}  // namespace sorvane::win32
