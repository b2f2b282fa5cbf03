// What the event list and today's events draw alike, and the look-up of an event's contact.
#pragma once

#include <cstdint>

// The heading of a 60-column event window: a blank, `title` in black, the yellow rule.
void draw_event_heading(const char* title);
// The counter at (2, 18): "current/count".
void show_event_counter(uint32_t current_number, uint32_t count);
// Fills the five slots with records of 1 .. `count`, the current one's date in white; the choice
// keeps the current event in the middle slot whenever it can.
void show_event_slots(uint32_t count, uint32_t current_number);
// Moves `position` by one of the list keys (PgUp, PgDn, arrows, Home, End) within 1 .. `count`;
// false for any other scan code.
bool move_in_event_list(int scan_code, uint32_t& position, uint32_t count);
// The contact whose company equals `event`'s exactly, by the company list; 0 if none.
uint32_t find_event_contact();
// The red "Company not in database!" box with its legend, until a key; F1 shows the help page
// first when `help_allowed`.
void not_in_database_notice(bool help_allowed);
// The red one-line box of `text` (at most 24 characters) with the "Press a key to continue" legend,
// until a key; F1 shows the help page first when `help_allowed`.
void line_notice(const char* text, bool help_allowed);
// The same box, as wide as `text` (at most 70 characters) and a blank either side, centred on
// the screen.
void centred_notice(const char* text, bool help_allowed);
// Reads a whole key as read_scan does, but F1 first shows the help page and the key after it
// is the answer.
int read_answer(int& key);

// The 68-column window of the event forms, with `title` and its yellow rule.
void open_event_form(const char* title);
// The form's labels, from row 4 on, in white.
extern const char* const event_date_label;
extern const char* const event_company_label;
extern const char* const event_message_label;
// The legend of the add and edit forms and their three empty labels.
void show_event_form_labels();
