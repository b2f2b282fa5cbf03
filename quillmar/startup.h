// Start-up of the contact manager: the title window, the data family, the start-up password,
// and the end of the run.
#pragma once

#include <cstdint>

// The whole program: start-up, then the main menu. Never returns.
[[noreturn]] void quillmar_main();

void get_password();

// Another copy of Quillmar holds the family: says so on the terminal once the screen is cleared
// and ends the program with a failing status.
[[noreturn]] void family_in_use_stop();

// Closes every window, clears the screen to light grey on black and ends the program.
[[noreturn]] void end_run(int status);
