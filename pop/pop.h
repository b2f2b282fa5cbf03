// pop/: the window kit every program draws with (this stack, the status line, coloured text,
// the fault windows), built with 4 levels and with 1. It uses only platform/.
//
// The pop-up window stack: framed, shadowed windows that give back exactly what they covered.
// The number of levels is fixed when the kit is built (POP_LEVELS: 4, or 1 for the short kit).
#pragma once

#include <cstdint>

#ifndef POP_LEVELS
#define POP_LEVELS 4
#endif

// One open level: what it covered and the console state to go back to.
struct pop_info {
    int16_t x, y;        // left and top of the text area
    int16_t wide, high;  // size of the text area
    int16_t curx, cury;  // cursor before the window opened, relative to the text window then
    char image[3680];    // the saved rectangle, character/attribute pairs row by row
    int16_t winl, winr, wint, winb;  // the text window before
    int16_t att;                     // the text attribute before
};

extern pop_info windows[POP_LEVELS];  // entry k holds what level k + 1 covered
extern int pop_num;                   // open levels

void pop_up(int left, int top, int wide, int high, int back, int bord, int style);
// The stack as a program starts: no level open, nothing saved. The screen is left as it is.
void reset_windows();
void clear_pop();
void fillscr(int fore, int back, int ch);
