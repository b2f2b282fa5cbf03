// The main menu: the title bar and the five functions.
#pragma once

// Returns when the user ends the run (Esc or 0); the start-up shell then closes the program.
void menu();
