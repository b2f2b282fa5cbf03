// Content lines of vCard and iCalendar files: "NAME;PARAM=VALUE:value", folded at 75 octets,
// each ended by CR LF.
#pragma once

#include <string>
#include <string_view>

// Appends `line` folded: after every 75 octets (74 on continuation lines) a CR LF and a blank,
// never inside a UTF-8 character; then CR LF.
void put_content_line(std::string& out, std::string_view line);

// A text value with backslash, comma, semicolon and line breaks escaped.
std::string escape_text(std::string_view text);

// A stable identifier for `key`: the form of a UUID, made from two hashes of the bytes, so the
// same key gives the same identifier on every export.
std::string stable_uid(std::string_view key);
