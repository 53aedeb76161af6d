#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sorvane {

// The kinds of file the space map colours apart, each with its colour and
// its name in the legend. One table of extensions decides which kind a file
// is; a name with no known extension is "其他".
class FileTypeGroups {
public:
    enum Group : std::uint8_t {
        Video,
        Image,
        Audio,
        Archive,
        Document,
        Program,
        System,
        Other,
        kFileGroups,  // the groups a file can be in
        // Not a kind of file: the area of a folder that its own tiles do not
        // cover (entries too small to draw, or the folder's own allocation).
        Folder = kFileGroups,
        kCount,
    };

    // The group of a file by its name: the text after the last dot, compared
    // without case. A leading dot alone (".bashrc") is no extension.
    static Group group_of(std::string_view file_name);

    // "#rrggbb", the tile colour.
    static const char* color(Group group);
    static std::uint32_t rgb(Group group);  // 0x00rrggbb
    // The legend's name: "视频", "图片", ...
    static const char* name(Group group);
};

}  // namespace sorvane
