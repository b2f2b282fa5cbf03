// Typing a new value for a text setting, the two ways the editors do it: in a small window of its
// own, or in place over the value shown. The field always starts blank.
#pragma once

#include <cstddef>

// Says whether a typed text (`max` characters and a NUL) may become the setting; it may also
// put the text into the form it is kept in. A refused text is asked for again.
using accept_text = bool (*)(char* text, int max);

bool any_text(char* text, int max);

// A window with a one-line prompt in white above the field at column 2 of row 3.
struct entry_window {
    int left, top, wide;
    const char* prompt;  // begins with a line feed, under the invisible first blank
};

// Types into `setting` (`size` bytes) until a text is accepted (true) or Esc (false, the setting
// as it was). The window is closed either way and the cursor left on the editor's first cell.
bool enter_in_window(const entry_window& window, char* setting, std::size_t size, int max,
                     accept_text accept);

// The same over the value at window (col, row), which shows the setting again either way.
bool enter_in_place(int col, int row, char* setting, std::size_t size, int max, accept_text accept);
