// Code page 437, the character set of the DOS text screen and of the data files; the terminal
// shows it through Unicode.
#pragma once

// The Unicode character that shows byte ch (0 shows as a blank).
char32_t cp437_to_unicode(unsigned char ch);

// The byte that shows code point cp, or -1 when code page 437 has no such character.
int cp437_from_unicode(char32_t cp);
