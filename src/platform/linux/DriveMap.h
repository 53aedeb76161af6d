#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sorvane {

// The Linux stand-in's drives: letters mapped onto native directories, read
// from SORVANE_DRIVES ("C=/;D=/mnt/data"). Unset or empty it is "C=/".
class DriveMap {
public:
    struct Drive {
        char letter;         // upper case
        std::string native;  // absolute, no trailing slash except for "/"
        // The folder as the map spelled it, when that differs from `native`
        // (a link on the way was resolved); native paths in this spelling
        // still translate.
        std::string spelled;
    };

    // Parses a map text. Malformed entries are reported in `problems` and
    // left out. A text that names entries but no usable one is an error (see
    // error()): the map then has no drive at all, never a guessed one.
    static DriveMap parse(const std::string& text, std::vector<std::string>* problems = nullptr);
    // Parses SORVANE_DRIVES and resolves each drive's folder once (links on
    // the way to it, the folder itself included, are configuration): below a
    // drive's root nothing is ever followed.
    static DriveMap from_environment(std::vector<std::string>* problems = nullptr);

    // The same map with every drive's folder resolved to its real path; a
    // folder that cannot be resolved (missing) stays as written.
    DriveMap resolved() const;

    const std::vector<Drive>& drives() const { return drives_; }  // letter order
    // Why the map has no drive although one was asked for; nullopt otherwise.
    const std::optional<std::string>& error() const { return error_; }
    std::vector<std::string> roots() const;                        // "C:\" ...

    // "C:\a\b" -> "/root/a/b". Accepts "C:" and "c:\" too. nullopt for a
    // path that is not absolute on a mapped drive.
    std::optional<std::string> to_native(const std::string& windows_path) const;
    // "/root/a/b" -> "C:\a\b", choosing the drive with the longest matching
    // root. nullopt when the path lies on no drive or a component holds a
    // backslash (it has no Windows form).
    std::optional<std::string> to_windows(const std::string& native_path) const;

private:
    std::vector<Drive> drives_;
    std::optional<std::string> error_;
};

}  // namespace sorvane
