// The status line (screen row 25) with its inline colour switches, its one saved copy, cursor
// parking and setup's menu highlights.
#pragma once

#include <cstdint>

extern uint16_t stored[200];  // the saved row: character + attribute * 256, columns 1 to 80

// Writes `mess` into row 25 from column `start` and blanks the row to column 80. In `mess`,
// "@n@" (one digit) or "@nnX" (two digits and any closing character) switches the foreground
// to colour n on background `bg`; text before the first switch is invisible.
void status(int start, int bg, const char* mess);
void store_status();
void replace_status();

// Puts the cursor on the first cell of the current text window.
void hide();

// setup's menus: `num` cells from 0-based (x, y) get red (highlight) or white (unhighlight) on
// light grey, keeping their characters.
void highlight(int x, int y, int num);
void unhighlight(int x, int y, int num);

// The colour switch that starts at text[0] ('@'): its colour, and how many characters it takes.
struct colour_switch {
    int colour;
    int length;
};
colour_switch read_colour_switch(const char* text);
