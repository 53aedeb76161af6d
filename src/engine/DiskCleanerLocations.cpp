#include "DiskCleaner.h"

#include "WindowsPath.h"

namespace sorvane {

std::optional<std::string> DiskCleaner::resolve_location(const std::optional<std::string>& path)
{
    if (!path)
        return std::nullopt;
    // Walks and removals are then made on the very text that was resolved:
    // a "..", a "." or a doubled separator can no longer lead the walk above
    // its drive or make every removal below it fail.
    const std::string normalized = WindowsPath::normalize_absolute(*path);
    if (normalized.size() <= 3)
        return std::nullopt;  // not absolute, or a whole drive
    auto resolved = platform_.resolve_location(normalized);
    if (!resolved)
        return std::nullopt;
    const std::string result = WindowsPath::normalize_absolute(*resolved);
    if (result.size() <= 3)
        return std::nullopt;
    return result;
}

std::optional<std::string> DiskCleaner::resolve_directory(const std::optional<std::string>& path)
{
    auto resolved = resolve_location(path);
    if (!resolved || !is_directory(*resolved))
        return std::nullopt;
    return resolved;
}

PreciousFolders DiskCleaner::precious_folders()
{
    // Each anchor as it is named and where it really lies, so that a
    // location named either way is known for what it is.
    const auto both_forms = [this](const std::optional<std::string>& path) {
        std::vector<std::string> forms;
        if (!path)
            return forms;
        const std::string normalized = WindowsPath::normalize_absolute(*path);
        if (normalized.empty())
            return forms;
        forms.push_back(normalized);
        if (auto real = platform_.resolve_location(normalized)) {
            const std::string r = WindowsPath::normalize_absolute(*real);
            if (!r.empty() && r != normalized)
                forms.push_back(r);
        }
        return forms;
    };
    return PreciousFolders(both_forms(platform_.home_directory()), both_forms(system_path("Windows")));
}

}  // namespace sorvane
