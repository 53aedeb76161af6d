/*
 * Sorts file names into groups by extension and gives each group its colour and legend name. The
 * extensions are packed into integers at compile time and kept in ascending order, so group_of()
 * can lower the case of a name's extension, pack it the same way and find it by binary search.
 * What it does not find is Other. The colour and name functions read a second table, indexed by
 * the group's value.
 */
#include "FileTypeGroups.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace sorvane {

namespace {

// Has to be at least the length of the longest entry in the table, or that entry could not be
// matched, and at most 8, the bytes a key holds. It also sizes the buffer in group_of().
constexpr std::size_t kLongestExtension = 7;  // "numbers"

// An extension of up to eight bytes as one number, its first byte highest
// and zeros after its end: numbers then sort as the texts do, and a look-up
// compares numbers, not texts, for a million names a tree.
constexpr std::uint64_t packed(std::string_view text)
{
    // "7z" becomes 0x377a000000000000. The zeros put "ai" before "aiff", since a zero byte is
    // below 'f'. Bytes after the eighth would be ignored, so two longer texts could share a key.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i)
        key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return key;
}

// The constructor packs the text during compilation, so the table holds numbers and no strings.
// New entries must be written in lower case, because look-ups are lowered first.
struct Extension {
    constexpr Extension(std::string_view text, FileTypeGroups::Group group) : key(packed(text)), group(group) {}
    std::uint64_t key;  // of the text in lower case, without the dot
    FileTypeGroups::Group group;
};

using G = FileTypeGroups;

// Sorted by text, and so by key: looked up by binary search.
constexpr Extension kExtensions[] = {
    {"3gp", G::Video},      {"7z", G::Archive},     {"aac", G::Audio},      {"ai", G::Image},
    {"aiff", G::Audio},     {"ape", G::Audio},      {"apk", G::Archive},    {"appx", G::Program},
    {"arw", G::Image},      {"asf", G::Video},      {"avi", G::Video},      {"avif", G::Image},
    {"bat", G::Program},    {"bin", G::System},     {"bmp", G::Image},      {"bz2", G::Archive},
    {"cab", G::Archive},    {"cat", G::System},     {"cmd", G::Program},    {"com", G::Program},
    {"cpl", G::System},     {"cr2", G::Image},      {"csv", G::Document},   {"cur", G::System},
    {"dat", G::System},     {"db", G::System},      {"deb", G::Archive},    {"dll", G::Program},
    {"dmg", G::Archive},    {"dmp", G::System},     {"doc", G::Document},   {"docx", G::Document},
    {"drv", G::System},     {"dylib", G::Program},  {"efi", G::System},     {"epub", G::Document},
    {"etl", G::System},     {"evtx", G::System},    {"exe", G::Program},    {"flac", G::Audio},
    {"flv", G::Video},      {"gif", G::Image},      {"gz", G::Archive},     {"heic", G::Image},
    {"htm", G::Document},   {"html", G::Document},  {"ico", G::Image},      {"img", G::Archive},
    {"ini", G::System},     {"iso", G::Archive},    {"jar", G::Program},    {"jpeg", G::Image},
    {"jpg", G::Image},      {"js", G::Program},     {"json", G::Document},  {"key", G::Document},
    {"lnk", G::System},     {"log", G::System},     {"lz", G::Archive},     {"lzma", G::Archive},
    {"m2ts", G::Video},     {"m4a", G::Audio},      {"m4v", G::Video},      {"md", G::Document},
    {"mid", G::Audio},      {"mkv", G::Video},      {"mov", G::Video},      {"mp3", G::Audio},
    {"mp4", G::Video},      {"mpeg", G::Video},     {"mpg", G::Video},      {"msi", G::Program},
    {"msix", G::Program},   {"msp", G::Program},    {"mui", G::System},     {"nef", G::Image},
    {"numbers", G::Document}, {"odp", G::Document}, {"ods", G::Document},   {"odt", G::Document},
    {"ogg", G::Audio},      {"opus", G::Audio},     {"pages", G::Document}, {"pdb", G::Program},
    {"pdf", G::Document},   {"pf", G::System},      {"png", G::Image},      {"ppt", G::Document},
    {"pptx", G::Document},  {"ps1", G::Program},    {"psd", G::Image},      {"py", G::Program},
    {"rar", G::Archive},    {"raw", G::Image},      {"reg", G::System},     {"rpm", G::Archive},
    {"rtf", G::Document},   {"so", G::Program},     {"svg", G::Image},      {"sys", G::System},
    {"tar", G::Archive},    {"tgz", G::Archive},    {"tif", G::Image},      {"tiff", G::Image},
    {"tmp", G::System},     {"ts", G::Video},       {"txt", G::Document},   {"vhd", G::Archive},
    {"vhdx", G::Archive},   {"vmdk", G::Archive},   {"vob", G::Video},      {"wav", G::Audio},
    {"webm", G::Video},     {"webp", G::Image},     {"wim", G::Archive},    {"wma", G::Audio},
    {"wmv", G::Video},      {"xls", G::Document},   {"xlsx", G::Document},  {"xml", G::Document},
    {"xz", G::Archive},     {"zip", G::Archive},    {"zst", G::Archive},
};

// The strict comparison rejects equal neighbours as well as wrong order. A misplaced entry would
// otherwise make the binary search miss extensions without any sign of it.
constexpr bool in_order()
{
    for (std::size_t i = 1; i < std::size(kExtensions); ++i) {
        if (!(kExtensions[i - 1].key < kExtensions[i].key))
            return false;
    }
    return true;
}
static_assert(in_order(), "the extensions must be sorted, each once");

// `color` and `rgb` hold the same colour in two forms and have to be changed together. Rows follow
// the order of FileTypeGroups::Group, Folder last.
struct GroupLook {
    const char* color;
    std::uint32_t rgb;
    const char* name;
};

// Bright enough to stand apart under the shading on the dark page.
constexpr GroupLook kLooks[G::kCount] = {
    {"#e05a5a", 0xe05a5a, "视频"},  {"#e0a030", 0xe0a030, "图片"},  {"#c070e0", 0xc070e0, "音频"},
    {"#d0d040", 0xd0d040, "压缩包"}, {"#4a9ee8", 0x4a9ee8, "文档"},  {"#30c890", 0x30c890, "程序"},
    {"#8a8aa8", 0x8a8aa8, "系统"},  {"#a08870", 0xa08870, "其他"},  {"#5a5a5a", 0x5a5a5a, "文件夹"},
};

}  // namespace

// "photo.JPG" has its dot at 5, gives "JPG", then "jpg", and is an Image. For "a.tar.gz" the last
// dot decides: "gz", an Archive.
FileTypeGroups::Group FileTypeGroups::group_of(std::string_view file_name)
{
    const auto dot = file_name.rfind('.');
    // No dot, a dot in front as the sole one, or a dot at the very end ("name.") leaves no
    // extension to look up.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == file_name.size())
        return Other;
    const std::string_view ext = file_name.substr(dot + 1);
    // This check must come before the copy below, which writes one byte to `lower` for each byte
    // of the extension.
    if (ext.size() > kLongestExtension)
        return Other;
    char lower[kLongestExtension] = {};
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(ext[i]);
        // Bytes from 0x80 up, such as parts of UTF-8 characters, are kept as they are, so the
        // locale cannot change them.
        lower[i] = c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    }
    const std::uint64_t key = packed(std::string_view(lower, ext.size()));
    const auto* end = std::end(kExtensions);
    const auto* found = std::lower_bound(std::begin(kExtensions), end, key,
                                         [](const Extension& e, std::uint64_t k) { return e.key < k; });
    // lower_bound gives the first key not below the one sought, which may be a different extension
    // or the end, so equality is checked here.
    return found != end && found->key == key ? found->group : Other;
}

const char* FileTypeGroups::color(Group group)
{
    // A value outside the table falls back to Other. Folder is below kCount and so keeps its own
    // look, though no file name leads to it.
    return kLooks[group < kCount ? group : Other].color;
}

std::uint32_t FileTypeGroups::rgb(Group group)
{
    // Uses the same fallback as color(), so both forms agree for an unknown value.
    return kLooks[group < kCount ? group : Other].rgb;
}

const char* FileTypeGroups::name(Group group)
{
    return kLooks[group < kCount ? group : Other].name;
}

}  // namespace sorvane
