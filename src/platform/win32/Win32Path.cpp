/*
 * Converts the path forms of Windows into one extended-length form. from_wide recognises the
 * prefix, splits the path into a root ending in a backslash and a rest, cleans the rest component
 * by component and joins the two. Paths without a full root go through GetFullPathNameW and then
 * through from_wide again. The length of the root is stored with the result, so that root, rest
 * and is_root need no second parse.
 */
#include "Win32Path.h"

#include "Win32Error.h"
#include "Win32Text.h"

#include <windows.h>

namespace sorvane::win32 {

namespace {

bool is_letter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool starts_with(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// Splits `text` on backslashes into the components that remain after the
// system's own rules for "." and "..".
std::vector<std::wstring> normal_components(const std::wstring& text)
{
    // For "a\\b\..\c" the list ends as "a", "c". A ".." with nothing left to remove is dropped,
    // which keeps the result below the root.
    std::vector<std::wstring> parts;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t next = text.find(L'\\', pos);
        if (next == std::wstring::npos)
            next = text.size();
        const std::wstring c = text.substr(pos, next - pos);
        if (c == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!c.empty() && c != L".") {
            parts.push_back(c);
        }
        pos = next + 1;
    }
    return parts;
}

SysError invalid(const std::string& shown)
{
    return error_from_code(shown, ERROR_INVALID_NAME);
}

Result<std::wstring> full_path_of(const std::wstring& relative, const std::string& shown)
{
    // GetFullPathNameW returns the length without the terminator on success, but the needed size
    // when the buffer is too small. The loop tries again because the working directory can change
    // between two calls and make the path longer.
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::wstring buf(size, L'\0');
        const DWORD n = GetFullPathNameW(relative.c_str(), size, buf.data(), nullptr);
        if (n == 0)
            return last_error(shown);
        if (n < size) {
            buf.resize(n);
            return buf;
        }
        size = n + 1;
    }
    return error_from_code(shown, ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace

Result<Win32Path> Win32Path::from_utf8(const std::string& path)
{
    auto p = from_wide(to_wide(path));
    if (!p)
        return SysError{path, p.error().code, p.error().message, p.error().permission_denied};
    // from_wide recorded the text after a round trip through UTF-16; messages should show the
    // caller's own.
    p->shown_ = path;
    return p;
}

Result<Win32Path> Win32Path::from_wide(const std::wstring& input)
{
    const std::string shown = to_utf8(input);
    // A NUL inside would cut the path short in calls that take a terminated string, and so name
    // another file.
    if (input.empty() || input.find(L'\0') != std::wstring::npos)
        return invalid(shown);
    std::wstring p = input;
    // After "\\?\" the system takes a slash literally, so it is not turned into a separator here.
    const bool verbatim = starts_with(p, L"\\\\?\\");
    if (!verbatim) {
        for (wchar_t& c : p) {
            if (c == L'/')
                c = L'\\';
        }
    }

    std::wstring root;
    std::wstring rest;
    if (verbatim || starts_with(p, L"\\\\.\\")) {
        // Already a device or extended path: keep its root as it is.
        std::wstring body = p.substr(4);
        if (starts_with(body, L"UNC\\")) {
            // The search starts at 4, just past "UNC\", so the root covers both server and share.
            const std::size_t server_end = body.find(L'\\', 4);
            if (server_end == std::wstring::npos)
                return invalid(shown);
            std::size_t share_end = body.find(L'\\', server_end + 1);
            if (share_end == std::wstring::npos)
                share_end = body.size();
            root = L"\\\\?\\" + body.substr(0, share_end) + L"\\";
            rest = share_end < body.size() ? body.substr(share_end + 1) : std::wstring();
        } else {
            std::size_t first_end = body.find(L'\\');
            if (first_end == std::wstring::npos)
                first_end = body.size();
            if (first_end == 0)
                return invalid(shown);
            // "\\.\C:\a" gets the root "\\?\C:\" and the rest "a"; the device prefix is replaced
            // by the extended one.
            root = L"\\\\?\\" + body.substr(0, first_end) + L"\\";
            rest = first_end < body.size() ? body.substr(first_end + 1) : std::wstring();
        }
    } else if (p.size() >= 2 && is_letter(p[0]) && p[1] == L':' && (p.size() == 2 || p[2] == L'\\')) {
        root = std::wstring(L"\\\\?\\") + p.substr(0, 2) + L"\\";
        // Both "C:" and "C:\" leave an empty rest and so become the drive's root.
        rest = p.size() > 3 ? p.substr(3) : std::wstring();
    } else if (starts_with(p, L"\\\\")) {
        // \\server\share\rest
        const std::size_t server_end = p.find(L'\\', 2);
        if (server_end == std::wstring::npos || server_end == 2)
            return invalid(shown);
        std::size_t share_end = p.find(L'\\', server_end + 1);
        if (share_end == std::wstring::npos)
            share_end = p.size();
        if (share_end == server_end + 1)
            return invalid(shown);
        // "\\srv\share\a" gives the root "\\?\UNC\srv\share\" and the rest "a".
        root = L"\\\\?\\UNC\\" + p.substr(2, share_end - 2) + L"\\";
        rest = share_end < p.size() ? p.substr(share_end + 1) : std::wstring();
    } else {
        // Relative, drive-relative ("C:x") or rooted ("\x"): as the system would resolve it.
        auto full = full_path_of(p, shown);
        if (!full)
            return full.error();
        // Only a drive path or one starting with two backslashes goes round again; each matches an
        // earlier branch, so the recursion ends after one step.
        const bool absolute = full->size() >= 3 && ((is_letter((*full)[0]) && (*full)[1] == L':' && (*full)[2] == L'\\') ||
                                                      starts_with(*full, L"\\\\"));
        if (!absolute)
            return invalid(shown);
        return from_wide(*full);
    }

    std::wstring full = root;
    bool first = true;
    for (const std::wstring& c : normal_components(rest)) {
        if (!first)
            full += L'\\';
        full += c;
        first = false;
    }
    // The root keeps its closing backslash and the rest has none at its end, so is_root can
    // compare lengths alone.
    return Win32Path(shown, full, root.size());
}

std::wstring Win32Path::search_pattern() const
{
    // A root already ends in a backslash; a second one would not be collapsed in the extended
    // form.
    return is_root() ? full_ + L"*" : full_ + L"\\*";
}

}  // namespace sorvane::win32
