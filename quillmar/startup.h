// Start-up of the contact manager: the title window, the data family, the start-up password,
// and the end of the run.
#pragma once

#include <cstdint>

// The whole program: start-up, then the main menu. Never returns.
[[noreturn]] void quillmar_main();

void get_password();

// Closes every window, clears the screen to light grey on black and ends the program.
[[noreturn]] void end_run(int status);
