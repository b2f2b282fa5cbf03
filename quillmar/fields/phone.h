// Phone numbers, typed digit by digit into the template "(   )    -    ".
#pragma once

// Edits the 15-byte phone text `phone` from the cursor position; `is_new` 1 for a new number (a
// number that starts with a blank is new too). Returns 0 when a number was accepted or left
// unchanged, 1 on Esc; numbers that do not fit the template, Alt-O and the phone override go to
// the free-form editor, whose result is returned. `phone` changes only when a number is accepted
// or after free-form editing. The help page is the phone page while it runs.
int enter_phone(char* phone, int is_new);
