// The scan and the clean of empty folders: one finder for both, so that
// what the scan counts is what the clean removes.
#include "DiskCleaner.h"

#include "DirectoryWalk.h"
#include "WindowsPath.h"

#include <unordered_map>

namespace sorvane {

namespace {

// "c:\users\me\a" -> "c:\users\me".
std::string parent_of(const std::string& path)
{
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

std::vector<std::string> DiskCleaner::named_and_final(const std::optional<std::string>& path)
{
    std::vector<std::string> forms;
    if (!path)
        return forms;
    const std::string normalized = WindowsPath::normalize_absolute(*path);
    if (normalized.size() <= 3)
        return forms;
    forms.push_back(normalized);
    if (auto final = platform_.resolve_path(normalized)) {
        const std::string f = WindowsPath::normalize_absolute(*final);
        if (!f.empty() && f != normalized)
            forms.push_back(f);
    }
    return forms;
}

std::optional<std::string> DiskCleaner::empty_folder_home(std::optional<PreciousFolders::Finding>& refused)
{
    refused.reset();
    const auto named = platform_.home_directory();
    const auto home = resolve_directory(named);
    if (!home)
        return std::nullopt;
    // The home must be one user's own folder: a home set to a drive, to
    // Users (which holds every profile), to the system's or the programs'
    // folders, or to one of the known folders is walked by nothing. A
    // folder that holds known folders or AppData is what a profile is.
    const KnownFolders known = platform_.known_folders();
    PreciousFolders::Places places;
    places.profile_folders = both_forms(known.profiles);
    places.windows_folders = both_forms(system_path("Windows"));
    places.personal = both_forms(known.personal);
    places.program_data = both_forms(known.program_data);
    const PreciousFolders precious(places);
    for (const std::string& form : both_forms(named)) {
        const auto found = precious.find(form);
        if (found && found->holds.empty() && found->kind != PreciousFolders::Kind::ProfileFolder) {
            refused = found;
            return std::nullopt;
        }
    }
    return home;
}

EmptyFolderRules DiskCleaner::empty_folder_rules(const std::string& home)
{
    const KnownFolders known = platform_.known_folders();
    EmptyFolderRules::Places places;
    places.home = home;
    const auto add = [this](std::vector<std::string>& to, const std::optional<std::string>& path) {
        for (std::string& form : named_and_final(path))
            to.push_back(std::move(form));
    };
    for (const std::string& folder : known.personal)
        add(places.kept, folder);
    for (const std::string& folder : known.program_data)
        add(places.left_alone, folder);
    // The folders the settings name must be there when a program asks for
    // them, even empty: a missing TEMP fails every installer.
    add(places.kept, platform_.environment_variable("TEMP"));
    add(places.kept, platform_.environment_variable("TMP"));
    add(places.kept, platform_.system_temp_directory());
    if (const auto appdata = platform_.environment_variable("APPDATA")) {
        add(places.left_alone, appdata);
        add(places.kept, WindowsPath::join(*appdata, "..\\Local\\Temp"));
    }
    return EmptyFolderRules(places);
}

std::vector<std::string> DiskCleaner::find_empty_folders(const std::string& home, bool cancellable)
{
    const EmptyFolderRules rules = empty_folder_rules(home);
    std::vector<std::string> found;
    std::vector<std::string> links;
    // Folders found so far that hold nothing but such folders, until their
    // parent has been looked at.
    std::unordered_set<std::string> empty_below;
    DirectoryWalk walk(platform_, false, DirectoryWalk::hardware_threads());
    if (cancellable)
        walk.set_cancel_flag(&scan_canceled_);
    const DirectoryWalk::Enter enter = [&rules](const DirectoryWalk::Directory& parent, const DirEntry& sub) {
        return !rules.leaves_alone(parent.path, sub.name);
    };
    walk.bottom_up(
        home,
        [&](DirectoryWalk::Directory& dir) {
            for (const DirEntry& other : dir.others) {
                if (other.type == EntryType::Link)
                    links.push_back(WindowsPath::join(dir.path, other.name));
            }
            // A file, a link, a device, a folder left alone or one that
            // could not be listed keeps a folder: it holds something.
            bool empty = dir.files.empty() && dir.others.empty();
            for (const DirEntry& sub : dir.subdirs) {
                if (empty_below.erase(WindowsPath::join(dir.path, sub.name)) == 0)
                    empty = false;
            }
            if (empty && dir.path != home) {
                empty_below.insert(dir.path);
                found.push_back(dir.path);
            }
            return !(cancellable && scan_canceled_.load());
        },
        enter);

    // What is kept, and every folder that holds it, is not clutter.
    std::unordered_map<std::string, std::size_t> index;  // lower-cased path -> place in `found`
    for (std::size_t i = 0; i < found.size(); ++i)
        index.emplace(WindowsPath::ascii_lower(found[i]), i);
    std::vector<bool> kept(found.size(), false);
    const auto keep = [&](const std::string& path) {
        for (std::string p = WindowsPath::ascii_lower(path);; p = parent_of(p)) {
            const auto it = index.find(p);
            if (it == index.end() || kept[it->second])
                return;
            kept[it->second] = true;
        }
    };
    for (const std::string& folder : found) {
        if (rules.keeps(folder))
            keep(folder);
    }
    // A link in the home that leads to one of them: the folder is someone's
    // target, and removing it would leave the link dangling.
    if (!found.empty()) {
        for (const std::string& link : links) {
            if (auto target = platform_.resolve_path(link))
                keep(WindowsPath::normalize_absolute(*target));
        }
    }
    std::vector<std::string> removable;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!kept[i])
            removable.push_back(std::move(found[i]));
    }
    return removable;
}

std::vector<std::string> DiskCleaner::find_empty_folders()
{
    std::optional<PreciousFolders::Finding> refused;
    const auto home = empty_folder_home(refused);
    return home ? find_empty_folders(*home, false) : std::vector<std::string>{};
}

void DiskCleaner::set_empty_folders_found(const std::vector<std::string>& paths)
{
    empty_folders_found_ = std::unordered_set<std::string>(paths.begin(), paths.end());
}

ScanResult DiskCleaner::scan_empty_folders()
{
    // A whole profile can take a while to read: a cancel stops it between
    // two folders. The scan never lowers the flag itself: a cancel that came
    // before it in the same run (between two categories) must hold.
    ScanSummary summary;
    if (scan_canceled_.load())
        return summary;
    std::optional<PreciousFolders::Finding> refused;
    const auto home = empty_folder_home(refused);
    if (!home)
        return summary;
    for (const std::string& folder : find_empty_folders(*home, true)) {
        ++summary.count;
        emit_item(ScanItem{folder, 0, std::nullopt, true});
    }
    return summary;
}

CleanResult DiskCleaner::clean_empty_folders()
{
    Tally tally;
    std::optional<PreciousFolders::Finding> refused;
    const auto home = empty_folder_home(refused);
    if (!home) {
        if (refused)
            console() << "清理空文件夹: 跳过 " << platform_.home_directory().value_or(std::string()) << "（"
                      << PreciousFolders::reason(*refused) << "）" << std::endl;
        return clean_summary(tally);
    }
    // Deepest first, so that a folder's subfolders have gone before it is
    // asked to go. A folder that stays keeps its parent: it is not empty.
    std::unordered_set<std::string> held;
    for (const std::string& folder : find_empty_folders(*home, false)) {
        if (clean_stopped())
            break;
        if (held.count(folder) != 0 || empty_folders_found_.count(folder) == 0) {
            held.insert(parent_of(folder));
            continue;
        }
        // The system re-checks at this moment and refuses a folder that is
        // no longer empty: nothing is ever removed with what it holds. Such
        // a folder is no clutter any more, as one found holding something
        // above: it stays, and is no failure (the journal counts none).
        const Status step = platform_.remove_directory(folder);
        if (!step)
            held.insert(parent_of(folder));
        if (step || !step.error().directory_not_empty)
            tally.record(step, 0);
    }
    return clean_summary(tally);
}

}  // namespace sorvane
