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
    };

    // Parses a map text. Malformed entries are reported in `problems` and
    // left out; a text with no usable entry falls back to "C=/".
    static DriveMap parse(const std::string& text, std::vector<std::string>* problems = nullptr);
    static DriveMap from_environment(std::vector<std::string>* problems = nullptr);

    const std::vector<Drive>& drives() const { return drives_; }  // letter order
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
};

}  // namespace sorvane
