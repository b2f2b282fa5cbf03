// Texts: blank-padded record fields, and the case and blank helpers every program uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of `str` without its trailing blanks.
int find_end(const char* str);

// Cuts `str` after its last non-blank character and appends `add` without its trailing blanks.
// `str` must have room.
void str_add(char* str, const char* add);

// `text` with its letters upper-cased (lower-cased), byte by byte as std::toupper (std::tolower)
// has them.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// `text` without the blanks and tabs at either end.
std::string trimmed(std::string_view text);

// `text` without its trailing blanks.
std::string trimmed_end(std::string_view text);

// A padded field of `chars` bytes: its text up to its NUL, or all of it when it has none,
// without the trailing blanks.
std::string field_text(const char* field, std::size_t chars);
