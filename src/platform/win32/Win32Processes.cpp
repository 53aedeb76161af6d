// The programs running in this session, from a Toolhelp32 process snapshot.
#include "Win32Platform.h"

#include "Win32Error.h"
#include "Win32Handle.h"
#include "Win32Text.h"

#include <cwchar>

#include <windows.h>
#include <tlhelp32.h>

namespace sorvane {

using namespace win32;

Result<std::vector<std::string>> Win32Platform::running_programs()
{
    DWORD my_session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &my_session))
        return last_error("process snapshot");
    Win32Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid())
        return last_error("process snapshot");

    std::vector<std::string> names;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!Process32FirstW(snapshot.get(), &entry)) {
        if (GetLastError() == ERROR_NO_MORE_FILES)
            return names;
        return last_error("process snapshot");
    }
    do {
        // Other users' sessions (and the services' session 0) run their own
        // programs: a browser open there holds none of this user's files.
        DWORD session = 0;
        if (!ProcessIdToSessionId(entry.th32ProcessID, &session) || session != my_session)
            continue;
        names.push_back(to_utf8(entry.szExeFile, std::wcslen(entry.szExeFile)));
    } while (Process32NextW(snapshot.get(), &entry));
    return names;
}

}  // namespace sorvane
