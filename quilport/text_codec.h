// Text as the exchange files carry it (UTF-8, or the older 8-bit sets some cards name) and as the
// contact file stores it (code page 437 bytes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

// The 8-bit sets that older cards name in a CHARSET parameter.
enum class charset { utf8, latin1, windows1252 };

// The charset a CHARSET parameter names (any case); UTF-8 for names it does not know.
charset charset_named(std::string_view name);

// `bytes` in UTF-8. UTF-8 input that is not valid UTF-8 is taken as Windows-1252, which is what
// the mail programs of that era wrote without saying so.
std::string to_utf8(std::string_view bytes, charset set = charset::utf8);

bool is_utf8(std::string_view bytes);

// The code points of valid UTF-8 text.
std::u32string decode_utf8(std::string_view text);

// Stored bytes (up to a NUL) as UTF-8, each byte as the character the screen shows for it.
std::string code_page_to_utf8(std::string_view bytes);

// UTF-8 text as stored bytes: ASCII as it is, a tab or a no-break space as a blank, other
// characters as their code page byte. A character the code page lacks is folded to plain
// letters (or "?"), and a control character is left out; each such character is named in
// `folds` once, as "–" -> "-".
std::string utf8_to_code_page(std::string_view text, std::vector<std::string>& folds);
