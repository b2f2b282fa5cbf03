// Menu entry 1: the settings on three read-only pages.
#pragma once

// Page 1 the return address, page 2 the program options, page 3 the printer. Esc on the first
// two pages goes back to the menu at once; any other key turns the page.
void view_current();
