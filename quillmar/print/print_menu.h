// The print menu, entry 4 of the main menu: the five reports.
#pragma once

// Until Esc. Before each key the whole screen is put back as the menu first drew it, so nothing
// a report left behind (its status line included) stays.
void print_menu();
