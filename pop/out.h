// Coloured text at the cursor, the way every screen writes a value.
#pragma once

// Sets the text colour `fg` and background `bg`, which stay in force, and writes `t` at the
// cursor, one cell a byte (put_glyphs): values are stored text, never cursor moves.
void out(const char* t, int fg, int bg);
