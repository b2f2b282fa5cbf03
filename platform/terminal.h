// The real screen and keyboard, in place of the DOS video segment and the BIOS keyboard: a
// terminal driven through ncursesw.
#pragma once

#include "platform/backend.h"

// Takes over the terminal (and the termination signals, which give it back) and makes itself
// the current backend. Call once, first thing in main.
void start_terminal();
