#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace sorvane {

// How names from the file system reach sorvane-cli's output. A file name can
// hold any character but '\' and NUL on Windows, and any byte but '/' and NUL
// on Linux, so it may carry line breaks, terminal controls and bytes that
// are no UTF-8 at all.
namespace OutputText {

// For the text output: each C0 control and DEL becomes "\xHH", each C1
// control and each line, paragraph or direction control of Unicode becomes
// "\uHHHH", each byte that is not part of valid UTF-8 becomes "\xHH"; all
// else is kept. One name stays on one line and cannot move the cursor, so a
// name cannot forge rows or colour the terminal.
std::string printable(const std::string& text);

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing past
// U+10FFFF. The same rule JSON output applies.
bool is_valid_utf8(const std::string& text);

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
