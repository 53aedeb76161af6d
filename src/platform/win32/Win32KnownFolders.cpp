// The user's known folders, where the shell says they are now.
#include "Win32Platform.h"

#include "Win32Text.h"

#include <optional>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

namespace sorvane {

using namespace win32;

namespace {

// The user's own files. Each may have been moved anywhere (Properties >
// Location, or OneDrive's backup of Desktop, Documents and Pictures).
const KNOWNFOLDERID* const kPersonal[] = {
    &FOLDERID_Desktop,   &FOLDERID_Documents,  &FOLDERID_Downloads,     &FOLDERID_Pictures,
    &FOLDERID_Music,     &FOLDERID_Videos,     &FOLDERID_Favorites,     &FOLDERID_Links,
    &FOLDERID_Contacts,  &FOLDERID_SavedGames, &FOLDERID_SavedSearches, &FOLDERID_Objects3D,
    &FOLDERID_SkyDrive,  &FOLDERID_CameraRoll, &FOLDERID_SavedPictures, &FOLDERID_Screenshots,
};

const KNOWNFOLDERID* const kProgramData[] = {
    &FOLDERID_RoamingAppData,
    &FOLDERID_LocalAppData,
    &FOLDERID_LocalAppDataLow,
};

// Where the system makes every profile (the "ProfilesDirectory" setting).
const KNOWNFOLDERID* const kProfiles[] = {
    &FOLDERID_UserProfiles,
};

// "C:\Users\me\Documents" as the shell gives it; "\\?\C:\..." loses its
// prefix. nullopt when the shell does not know the folder, or it lies where
// no drive letter reaches (redirected to a share).
std::optional<std::string> known_folder(const KNOWNFOLDERID& id)
{
    wchar_t* raw = nullptr;
    // Not verified: a folder that is missing, or on a drive that is away,
    // is still the place the user keeps it. Nothing is created.
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &raw);
    std::wstring path = SUCCEEDED(hr) && raw ? std::wstring(raw) : std::wstring();
    CoTaskMemFree(raw);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        path.erase(0, 4);
    const bool letter = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
    if (!letter || path[1] != L':' || path[2] != L'\\')
        return std::nullopt;
    return to_utf8(path);
}

template <std::size_t N>
std::vector<std::string> known_folders_of(const KNOWNFOLDERID* const (&ids)[N])
{
    std::vector<std::string> out;
    for (const KNOWNFOLDERID* id : ids) {
        if (auto path = known_folder(*id))
            out.push_back(*path);
    }
    return out;
}

}  // namespace

KnownFolders Win32Platform::known_folders()
{
    KnownFolders out;
    out.personal = known_folders_of(kPersonal);
    out.program_data = known_folders_of(kProgramData);
    out.profiles = known_folders_of(kProfiles);
    return out;
}

}  // namespace sorvane
