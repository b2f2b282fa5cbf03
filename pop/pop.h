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

// Entry k holds what level k + 1 covered. One entry more than the build's levels is kept for the
// fault windows, so that a fault at any depth reaches its window.
extern pop_info windows[POP_LEVELS + 1];
extern int pop_num;  // open levels

// Opens a level; past the build's levels the program ends with the limit message, which is also
// printed on the terminal once it is given back, and a failing exit status.
void pop_up(int left, int top, int wide, int high, int back, int bord, int style);
// The same for the FILE ERROR and DEVICE ERROR windows, which may take the reserved level.
void pop_up_reserved(int left, int top, int wide, int high, int back, int bord, int style);
// The stack as a program starts: no level open, nothing saved. The screen is left as it is.
void reset_windows();
void clear_pop();
// Ends the program from any depth: every level closed, the whole screen cleared in grey on
// black, `message` (when there is one) printed on the terminal once it is given back, and the
// process gone with `status`.
[[noreturn]] void close_windows_and_end(int status, const char* message = nullptr);
void fillscr(int fore, int back, int ch);
