// The five-row list of data families that both family screens show, and the keys that move its
// selection bar.
#pragma once

#include <functional>
#include <string>

struct family_picker {
    int n;          // families in the families file
    int first_row;  // window row of the list's first line
    int c = 1;      // the selected family, 1 .. n (1 with an empty list)
};

// Draws the five rows: five families in view (all of them when there are fewer, the other rows
// blank), the selected one with its name in light green.
void draw_family_rows(const family_picker& picker);

// Up and Left, Down and Right, Home and End. True when the selection moved; a key that would take
// it past either end leaves everything as it was.
bool move_selection(family_picker& picker, int scan_code);

// The selected family's name: its record up to the first blank; "" for an empty list.
std::string selected_family(const family_picker& picker);

// A key of the window's own: F1 shows the help page, a key that moves the selection moves it and
// redraws the rows, any other key without a character does nothing. False for a key with a
// character (`key` not 0), which is the caller's.
bool picker_key(family_picker& picker, int key, int scan_code);

// A family window from open to close: the families file built afresh, the window that
// `draw_window` opens with the list drawn at `list_row`, and `body` run on the list with
// `help_page` as the F1 page. When `body` returns, the caller's help page is back and the window
// is closed.
void run_family_window(int list_row, int help_page, void (*draw_window)(),
                       const std::function<void(family_picker&)>& body);
