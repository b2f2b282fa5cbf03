// Coloured text at the cursor, the way every screen writes a value.
#pragma once

// Sets the text colour `fg` and background `bg`, which stay in force, and writes `t` at the
// cursor.
void out(const char* t, int fg, int bg);
