// The event file of the current family: `e` records of 122 bytes with no header, kept in date
// order (cmp_date, so the two-digit years run from 1994 to 2093); events of the same date stand
// in the order they were put there.
//
// Every change that shifts records goes through a new file beside the event file and one rename,
// so a crash leaves either the old file or the whole new one; temp.tmp is left empty.
// Record numbers and byte positions are 32-bit.
#pragma once

#include <cstdint>

#include "core/record_file.h"

// The event file and its scratch file, as the current family names them.
record_file event_records();

// Reads record num of the open `events` (quillmar/state.h; the screen opens and closes it) into
// `event`. A number outside the file, or the partial tail of a damaged file, reads nothing and
// leaves `event` as it was.
void load_event(uint32_t num);

// Inserts `event` after every event of the same or an earlier date. Afterwards it is record
// `event_current`, and `event_total` counts it.
void save_event();

// Puts `event`, the re-dated version of record `event_current`, at its new date position; the
// file keeps its length and `event_current` follows the record.
void move_event();

// Deletes record `event_current`, first asking for Y when `confirm` is 1. `event` then holds the
// last record of the file (callers reload what they show).
void delete_event();

// The due events: how many records come before the first one dated later than `today`.
uint32_t count_due_events();

// Gives every event of company `old_name` (all 49 characters equal) the company `new_name`, in
// place: the event file keeps its order and length. False when the event file could not be
// written whole.
bool rename_events(const char* old_name, const char* new_name);
