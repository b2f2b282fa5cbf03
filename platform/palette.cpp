/*
 * Looks up the low three bits and keeps the bright bit: 12 gives 1 + 8 = 9.
 */
#include "platform/palette.h"

#include <curses.h>

namespace {
constexpr int base_colours[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
}

int curses_colour(int bios_colour) { return base_colours[bios_colour & 7] + (bios_colour & 8); }
