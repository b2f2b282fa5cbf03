// Start-up of the contact manager: the title window, the data family's file names and counts,
// the start-up password.
#pragma once

#include <cstdint>

// The whole program: start-up, then the main menu. Never returns.
[[noreturn]] void quillmar_main();

void make_file_names();
uint32_t find_total();
uint32_t find_event_total();
[[noreturn]] void emergency();
void get_password();

// Closes every window, clears the screen to light grey on black and ends the program.
[[noreturn]] void end_run(int status);
