// Menu entries 2 to 4: the editors of the program options, the return address and the printer,
// and the item editors they open. A change goes into the working copy at once and is shown in
// place; nothing is written before setup saves.
#pragma once

void options();
void user_info();
void printer_setup();

// Program options: each asks for a new value until one is accepted or Esc.
void ch_prog_dir();  // drive, ":" and "\", no blank inside; the closing backslash is added
void ch_data_dir();
void ch_family();             // a family name, see is_family_name
void ch_default_area_code();  // a number of 201 or more

// The return address: any text; the state in capitals.
void ch_user_name();
void ch_user_street();
void ch_user_city();
void ch_user_state();
void ch_user_zip();

// A number typed at the cursor: `orig` after Esc, else one from `min` to `max`; 0 is always
// refused, like text that is no number.
int get_num(int orig, int digits, int min, int max);
