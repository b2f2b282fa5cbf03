// The five-row list of data families that both family screens show, and the keys that move its
// selection bar.
#pragma once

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
