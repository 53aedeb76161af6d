#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace sorvane {

// How names from the file system reach sorvane-cli's JSON output. The text
// output escapes them with PrintableText::escape, as the journal does.
namespace OutputText {

// RFC 4648 base64, with padding.
std::string base64(const std::string& bytes);

// Sets record[field] to a name. JSON carries text only, so a name that is not
// valid UTF-8 shows U+FFFD where its bad bytes were (good for reading, not
// for finding the file); then record[field + "_base64"] carries its exact
// bytes as well (on Windows the lossless form of the name, unpaired
// surrogates in their three-byte form).
void put_name(nlohmann::json& record, const std::string& field, const std::string& name);

}  // namespace OutputText

}  // namespace sorvane
