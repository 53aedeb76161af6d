#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sorvane {

// How names from the file system reach a text meant for a person: the CLI's
// text output and the clean journal. A file name can hold any character but
// '\' and NUL on Windows, and any byte but '/' and NUL on Linux, so it may
// carry line breaks, terminal controls and bytes that are no UTF-8 at all.
namespace PrintableText {

// Each C0 control and DEL becomes "\xHH", each C1 control and each line,
// paragraph or direction control of Unicode becomes "\uHHHH", each byte that
// is not part of valid UTF-8 becomes "\xHH"; all else is kept. One name stays
// on one line and cannot move the cursor or turn the order of what follows,
// so a name cannot forge rows or lines, nor colour a terminal.
std::string escape(const std::string& text);

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool is_valid_utf8(const std::string& text);

// The length of the valid UTF-8 sequence that starts at text[i] (its code
// point in `cp`), or 0 when the byte there starts none.
std::size_t utf8_sequence_at(const std::string& text, std::size_t i, std::uint32_t& cp);

}  // namespace PrintableText

}  // namespace sorvane
