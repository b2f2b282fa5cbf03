// The contact manager's shared state: every global the program has, each declared here with what
// it holds, and reset_state() that takes them all back to how the program starts.
//
// The last section lists the state that the lower layers keep (the date, the window stack, the
// status line, the fault windows, the console). Those layers serve setup and the checker too and
// cannot include this header, so they define it and declare it in their own headers; it is
// declared again here, where the compiler checks that both declarations agree (arrays without
// their bounds, which stay their layer's), and reset_state() resets it through the layers' own
// reset functions.
#pragma once

#include <cstdint>

#include "core/dates.h"
#include "core/record_file.h"
#include "core/records.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "pop/error_handler.h"
#include "pop/pop.h"
#include "pop/status.h"

// Settings, as the program started with them (setup changes them only in the program file).
extern int confirm;                // 1: deletions ask for Y first
extern int password_on;            // 1: the start-up password is asked
extern int global_phone_override;  // 1: phone numbers are typed free-form
extern int envelope_capability;    // 1: the printer takes envelopes
extern int lines_per_page, left_margin, right_margin, top_margin, bottom_margin;
extern int hard_page_break, eject_page_when_done, split_records_over_pages;
extern char default_area_code[4];  // used by the phone template

// Working copies of the text settings.
extern char family[20];             // data family: the base name of the data files
extern unsigned char password[21];  // digest of the start-up password (20 raw bytes)
extern char user_name[51], user_street[51], user_city[41], user_state[3], user_zip[11];
extern char prog_dir[60], data_dir[60];  // trimmed by make_file_names

// File names of the current data family.
extern char data_file[100];            // contacts
extern char event_file[100];           // events
extern char list_file[100];            // company name list
extern char backup_contact_file[100];  // copy of the contacts, refreshed by the main menu
extern char backup_event_file[100];    // removed with its family; nothing writes it
extern char temp_file[100];            // scratch file of deletions, one per data directory
extern char help_file[100];            // quillmar.hlp in the program directory
extern char lock_file[100];            // held by the one program working on the family
extern char journal_file[100];         // a contact rename in progress (old and new name)

// Records and counts. Counts and numbers are 32-bit so large families never wrap.
extern profile record;          // the current contact
extern uint32_t current;        // its 1-based number
extern uint32_t total;          // contacts in the file
extern int new_data_file;       // 1 when the contact file has no whole record
extern e event;                 // the current event
extern uint32_t event_current;  // its 1-based number
extern uint32_t event_total;    // events in the file
extern int new_event_file;      // 1 when the event file has no whole record

extern int family_read_only;   // 1: this user cannot change the family (no backup, no list refresh)
extern int list_stale;         // 1: the company list may not match the contact file
extern file_lock family_lock;  // held on the current family's lock file while the program is on it
extern int told_no_locks;      // 1 once the user was told that the drive cannot lock the family
// Printing, in a namespace of its own: `line` is the name of many a local and of the editors'
// row-width parameter, and `printer` a fault device's, which must not hide them.
namespace printing {
extern printer_stream printer;  // the printer stream of the running report
extern int16_t line;  // the body line the paper stands on (1: top of a page); kept across reports
}  // namespace printing
extern permission ok;  // the fields contact sheets print

extern uint64_t contact_changes;        // changes of the contact file this run has begun
extern derived_stamp list_made_from;    // what the company list was last built from
extern derived_stamp backup_made_from;  // what the backup was last copied from
// What the last copy that could not take the backup's name was made from (`result` unused).
extern derived_stamp backup_refused;

extern int help_scr;        // help page of the screen in control
extern int overwrite;       // field editor mode: 1 overwrite, 0 insert; kept for the whole run
extern char find_text[41];  // the text Alt-F looked for last, offered again by the next Alt-F

extern dos_file events;  // the event file while a screen reads it with load_event; closed at rest

// Kept by the lower layers (see the top of this file).
extern char today[];                          // core: today's date text, set by the main menu
extern pop_info windows[];                    // pop: what each window level covered, the fault
                                              // windows' reserved level last
extern int pop_num;                           // pop: open window levels
extern uint16_t stored[];                     // pop: the status line as store_status saved it
extern int16_t printer_error_flag;            // pop: 1 after a printer fault was given up
extern void (*record_file_before_replace)();  // core: crash hook of file rewrites, for tests
extern void (*record_file_after_replace)();   // core: the same, right after the rename
// Without a name here: the console's text window, attribute, cursor and half-read key
// (reset_console), the video memory's cells, the clock's fixed date of the tests
// (clear_fixed_date) and the fault handler that start-up installs. The terminal or headless back
// end and the signal handlers belong to the process, not to a run, and are left as they are.

// Takes every global back to how the program starts: settings from the settings block, no
// family files named yet, help page 1, the event file closed; no window open, a blank screen and
// status copy, no date yet, no fault handler and the real clock.
void reset_state();
