// Plain lines on standard output, for a program that needs the screen only now and then: it
// writes through this backend until it takes over the terminal (start_terminal), and its lines
// stay in the terminal's scrollback like any command's.
#pragma once

#include "platform/backend.h"

// Makes plain standard output the current backend. It has no screen and no keys. When the
// reader of standard output has gone, the program ends at once with status 0.
void start_line_output();
// True while it is the current backend.
bool on_line_output();
