// The 16 colours of the text screen in the terminal's numbering. The BIOS order has blue at 1
// and red at 4; curses has them the other way round, so every colour goes through this table.
#pragma once

// The curses colour number (0-15) of BIOS colour 0-15; bright colours are 8 above their base.
int curses_colour(int bios_colour);
