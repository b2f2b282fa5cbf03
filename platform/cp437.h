// Code page 437, the character set of the DOS text screen and of the data files; the terminal
// shows it through Unicode.
#pragma once

#include <string>

// The Unicode character that shows byte ch (0 shows as a blank).
char32_t cp437_to_unicode(unsigned char ch);

// The byte that shows code point cp, or -1 when code page 437 has no such character.
int cp437_from_unicode(char32_t cp);

// Appends code point cp to `out` as UTF-8, the encoding the terminal, the print queue and the
// exchange files use.
void append_utf8(std::string& out, char32_t cp);
