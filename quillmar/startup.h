// quillmar/: the contact manager. Its state (state.h) and help viewer (help.h) are the base that
// every folder of it uses; start-up, the main menu and main are its top, which nothing below
// includes. In between, each folder uses only those below it: store/, fields/, forms/, screens/,
// and print/ and families/ over the screens. It never uses another program's folder.
//
// Start-up of the contact manager: the title window, the data family, the start-up password,
// and the end of the run.
#pragma once

#include <cstdint>

// The whole program: start-up, then the main menu. Never returns.
[[noreturn]] void quillmar_main();

void get_password();

// The settings the program builds its paths on (Working Directory, Data Directory, Default Data
// File) are held to setup's rules as they are read: one that breaks them, as only a damaged
// program file can, is taken as shipped. Each such setting gets a notice box that waits for a
// key, as the family notices do.
void show_settings_notices();

// Another copy of Quillmar holds the family: says so on the terminal once the screen is cleared
// and ends the program with a failing status.
[[noreturn]] void family_in_use_stop();

// Closes every window, clears the screen to light grey on black and ends the program.
[[noreturn]] void end_run(int status);
