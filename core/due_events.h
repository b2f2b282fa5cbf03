// The due events of an event file: the contact manager's today's-events screen and the event
// checker both ask how many events are dated on or before a day.
#pragma once

#include <cstdint>

// How many records of the event file `event_file_name` come before the first one dated later
// than `day`; the file is in date order, so those are the due events. A missing file has none.
uint32_t count_due(const char* event_file_name, const char* day);

// True when some record of the event file `event_file_name` is dated on or before `day`. Every
// record is looked at, in whatever order the file is: the date is the record's first word, the
// characters up to the first blank. A missing file has none.
bool has_due_event(const char* event_file_name, const char* day);
