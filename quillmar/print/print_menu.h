// quillmar/print/: printing: the page model, the print menu and its reports, labels and
// envelopes. It uses the forms, the manager's editors, the stores and everything below; the
// screens above it print envelopes on Alt-P and the main menu opens the print menu.
//
// The print menu, entry 4 of the main menu: the five reports.
#pragma once

// Until Esc. Before each key the whole screen is put back as the menu first drew it, so nothing
// a report left behind (its status line included) stays.
void print_menu();
