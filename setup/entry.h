// setup's field editor: the manager's editor cut down to what setup's settings need. It always
// inserts, shows no mode, changes no case, has no help and knows only the printable characters,
// Enter, Esc, Backspace, Delete, Home, Left and Right.
#pragma once

// Same arguments and result as the manager's `entry`: `input` holds `max` characters and a NUL
// and is edited in place from the cursor position, in `fg` on `bg`; `is_new` 1 starts empty.
// Returns 1 on Esc (the edits stay), 0 on Enter. A full field parks the cursor on the window's
// first cell.
int setup_entry(char* input, int max, int line, int fg, int bg, int is_new);
