#pragma once

#include "FileTime.h"

#include <optional>
#include <string>

namespace sorvane {

// The .trashinfo file that the freedesktop.org Trash keeps beside each item
// (info/<name>.trashinfo): it says where the item was before it was deleted.
// The file is anyone's to write, so it is read warily: never through a link,
// regular files only, a bounded size, and anything odd gives no answer rather
// than a wrong one.
class LinuxTrashInfo {
public:
    // Far above the longest path a Path= key can hold (4096 bytes, each
    // escaped as three): anything bigger is not a .trashinfo.
    static constexpr std::size_t kMaxBytes = 32 * 1024;

    // The original native path of the item `name` of a bin: its
    // .trashinfo is looked up in the bin's open info/ folder `info_fd`; a
    // relative Path= is taken from `top`, the folder the bin belongs to.
    // nullopt when the file is missing, not a regular file, too big or
    // malformed.
    static std::optional<std::string> original_path(int info_fd, const std::string& name, const std::string& top);

    // What a .trashinfo says of its item: where it was and when it was deleted.
    struct Record {
        std::optional<std::string> original_path;
        std::optional<FileTime> deleted;
    };
    // Both, from one reading of the file (see original_path); each is
    // nullopt on its own when the file does not give it soundly.
    static Record read(int info_fd, const std::string& name, const std::string& top);

    // The DeletionDate= of the [Trash Info] group ("2024-03-05T14:30:00",
    // the local time of the moment of deletion) as that moment; nullopt
    // when there is none or it is malformed.
    static std::optional<FileTime> deletion_date_key(const std::string& text);

    // The decoded Path= of the [Trash Info] group of a .trashinfo text, as
    // the file gives it (absolute or relative); nullopt when there is none
    // or it is malformed.
    static std::optional<std::string> path_key(const std::string& text);

    // "%41%2F" -> "A/". Decoded bytes are kept as they are, UTF-8 or not (the
    // platform passes names through as bytes). nullopt for a broken escape
    // or an escaped NUL, which no path can hold.
    static std::optional<std::string> percent_decoded(const std::string& text);
};

}  // namespace sorvane
