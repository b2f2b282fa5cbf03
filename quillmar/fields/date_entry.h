// The date editor with which every date field is filled.
#pragma once

#include <cstdint>

// Reads a date into the 13-byte field `date` from the cursor position (12 cells), echoing in
// the colours the caller set. Only whole, possible dates are accepted: the editor pads a
// single-digit month or day at once and refuses what no calendar has. Returns 0 when the field
// was accepted, which leaves "MM/DD/YY" and a NUL, 8 blanks (Enter at once, `is_new` 1), or
// today's full text (Tab, Alt-0); Alt-1 .. Alt-9 give today plus 1 .. 9 days. Returns 1 on Esc,
// with `date` as it was. The caller appends the weekday with cat_day.
int16_t enter_date(char* date, int is_new);
