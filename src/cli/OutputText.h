#pragma once

#include "FileTime.h"

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>
#include <optional>
#include <string>

namespace sorvane {

// How names from the file system reach sorvane-cli's JSON output. The text
// output escapes them with PrintableText::escape, as the journal does.
namespace OutputText {

// RFC 4648 base64, with padding.
std::string base64(const std::string& bytes);

// A name with U+FFFD in place of each byte that is not part of valid UTF-8.
std::string readable(const std::string& name);

// Sets record[field] to a name. JSON carries text only, so a name that is not
// valid UTF-8 shows U+FFFD where its bad bytes were (good for reading, not
// for finding the file); then record[field + "_base64"] carries its exact
// bytes as well (on Windows the lossless form of the name, unpaired
// surrogates in their three-byte form).
void put_name(nlohmann::json& record, const std::string& field, const std::string& name);

// Appends `text`, which must be valid UTF-8, as a JSON string (quotes
// included), escaped exactly as nlohmann::json dumps it: '"', '\\' and the
// controls below U+0020 escaped, everything else as it is. For output written
// a line at a time, where building a json value per line costs too much.
void append_json_string(std::string& out, const std::string& text);

// Writes a value as dump(2) writes it inside a document dumped whole, where
// its first line follows a key or bracket on a line indented by `indent`:
// every line after the first indented by that much more. What JSON cannot
// carry is replaced, never an error (put_name carries names exactly).
void write_indented(std::ostream& out, const nlohmann::json& value, const std::string& indent);

// A file time as the output shows it: local time "YYYY-MM-DD HH:MM:SS", or
// null when it is unknown or cannot be shown as a local time.
nlohmann::json local_time(const std::optional<FileTime>& time);

}  // namespace OutputText

}  // namespace sorvane
