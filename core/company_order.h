// The order in which the add form places a new contact, and the company name list's lines.
//
// A new contact goes before the first listed contact whose company, upper-cased, is equal to or
// greater than its own, compared byte for byte (only a to z change case). The list file is what
// that comparison reads, so a listed company is taken as its list line shows it.
#pragma once

#include <cstddef>

#include "core/records.h"

// The characters of a company field, its NUL not counted.
inline constexpr std::size_t company_chars = sizeof(profile::company) - 1;
static_assert(company_chars == 49);
inline constexpr std::size_t list_line_size = company_chars + 3;  // CR, CR, LF

// The list line of a company: its text up to the first NUL, line breaks made blanks, padded to
// 49 characters, then CR, CR, LF. Every line is 52 bytes, so line k stands at (k - 1) x 52.
void make_list_line(const char* company, char* line);

// The 49 characters a company is compared by: its list text with a to z upper-cased.
void company_key(const char* company, char* key);

// Whether a new contact with key `added` goes before the listed contact with key `listed`.
bool goes_before(const char* added, const char* listed);
