// The real screen and keyboard, in place of the DOS video segment and the BIOS keyboard: a
// terminal driven through ncursesw.
#pragma once

#include <optional>

#include "platform/backend.h"

// Takes over the terminal (and the termination signals, which give it back) and makes itself
// the current backend. Call once, first thing in main. The screen goes to standard output, or to
// the controlling terminal when standard output is redirected (the closing message then goes
// into the file alone). A terminal type the terminfo database does not know is drawn as a
// built-in plain type, with a notice on standard error at the end; a type that cannot move its
// cursor, or no terminal at all, ends the program here (status 1) with a message that names TERM
// and what to do.
void start_terminal();
// A program that draws only on the top-left `cols` x `rows` of the screen says so before
// start_terminal, so that a smaller terminal (80 x 24 is common) will do.
void terminal_needs(int cols, int rows);

// A cell of the terminal's screen, 1-based.
struct screen_spot {
    int col, row;
};

// Takes the terminal, as start_terminal does, for a window that stands over the lines the
// program has written on it so far (the event checker's prompt over its own lines). A terminal
// with a separate screen for full-screen programs shows the window on a blank one and its own
// text again at the end. One without it keeps its screen: only the cells the program changes
// are written, cells of attribute 7 in the terminal's own colours so that a blank one is left
// alone, and the cursor goes back to the end of the lines when the program ends. The result is
// then where the lines end (the cursor after them, which may lie below the rows the program
// draws on); nullopt when the screen is blank, a separate one or one the terminal could not
// tell its cursor on and that was cleared.
std::optional<screen_spot> start_terminal_over_text();

// True when standard input and output are both a terminal that can show a screen, so there is
// someone to ask and a window can be drawn.
bool terminal_at_hand();
