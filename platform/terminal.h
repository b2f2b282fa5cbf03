// The real screen and keyboard, in place of the DOS video segment and the BIOS keyboard: a
// terminal driven through ncursesw.
#pragma once

#include <string>

#include "platform/backend.h"

// Takes over the terminal (and the termination signals, which give it back) and makes itself
// the current backend. Call once, first thing in main.
void start_terminal();
// A program that draws only on the top-left `cols` x `rows` of the screen says so before
// start_terminal, so that a smaller terminal (80 x 24 is common) will do.
void terminal_needs(int cols, int rows);

// True when standard input and output are both a terminal that can show a screen, so there is
// someone to ask and a window can be drawn.
bool terminal_at_hand();

// What start_terminal found out about the terminal: whether it keeps a separate screen for
// full-screen programs (so the text it showed before comes back when the program gives it
// back), and the text that clears it.
bool terminal_has_alternate_screen();
std::string terminal_clear_text();
