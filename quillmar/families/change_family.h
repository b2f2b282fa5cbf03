// The select screen of the data families: choose one of the families of the data directory, or
// type the name of a new one.
#pragma once

// On a chosen or typed name the program is on that family, at contact and event 1; Esc, in the
// list or while typing, changes nothing.
void change_data_family();

// Types a family name into `input` (at least 9 bytes) at the cursor: eight cells in light green
// on black, started with the key `k1` that began the typing. Only family name characters go in,
// in upper case. Returns 1 when left with Esc, 0 with Enter.
int enter_file_name(char* input, int k1);
