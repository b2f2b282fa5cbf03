// Characters that code page 437 lacks, written in plain letters by ICU's transliteration
// ("Any-Latin; Latin-ASCII"): Ł as L, the ligature œ as oe, a dash as -, 東 as dong.
#pragma once

#include <string>

// Printable ASCII for `cp` (possibly several letters, as "oe" for the ligature); "?" when
// there is no such spelling, and nothing for a control character.
std::string fold_to_ascii(char32_t cp);
