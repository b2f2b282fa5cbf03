// setup's state: its working copies of the settings, under the names the program files give them.
// All start empty; get_prog_values fills them from quillmar.exe, the editors change them, and
// nothing reaches a program file before write_values.
#pragma once

#include "core/program_file.h"

// Integer settings. Only their low byte is kept in the program file, so each holds 0 to 255.
extern int confirm;                // 1: deletions ask for Y first
extern int password_on;            // 1: the manager asks for its password at start-up
extern int global_phone_override;  // 1: phone numbers are typed free-form
extern int envelope_capability;    // not 0: the printer takes envelopes
extern int lines_per_page, left_margin, right_margin, top_margin, bottom_margin;
extern int hard_page_break, eject_page_when_done, split_records_over_pages;

// Text settings: the slot's characters and a NUL. A directory can grow to 58 characters when its
// editor appends the closing backslash; only the first 57 are ever written back.
extern char user_name[51], user_street[51], user_city[41], user_state[3], user_zip[11];
extern char prog_dir[59], data_dir[59];
extern char family[9];             // default data family, blank-padded
extern char default_area_code[4];  // filled in by the phone template

extern unsigned char password[20];  // digest of the start-up password: raw bytes, never text

extern int save_config;    // 1 once the user has chosen to save on leaving
extern char exe_str[100];  // the contact manager's path, built for quilnote.exe

// The slots of the program files as setup read them at start: a save writes only the settings
// changed since, and only over a value no other writer has changed meanwhile.
extern slot_values manager_read_at_start, checker_read_at_start;

// Everything back to the empty start, so that each test begins afresh.
void reset_state();
