// quillmar/fields/: the contact manager's editors (text and notes, phone, dates), over the
// shared editor core. They use the store, the manager's state and help and the shared layers.
//
// The contact manager's field editor and the notes display.
#pragma once

// Edits the blank-padded text `input` (`max` characters and a NUL) in place, from the cursor
// position the caller chose, in colours `fg` on `bg`; `line` cells per row (only the notes are
// wider than one row). `is_new` 1 starts from an empty field. Insert or overwrite mode follows
// the global `overwrite`, which the Insert key toggles for the rest of the run.
// Returns 1 when left with Esc, 0 with Enter; Esc keeps the edits, so a caller that offers a
// cancel keeps its own copy.
int entry(char* input, int max, int line, int fg, int bg, int is_new);

// A name typed into a new single-line field of `max` cells at the cursor: the editor of entry,
// except that a typed character goes in only when `allowed` takes it, always in upper case, and
// Enter is taken only while the field starts with a character. `first`, the key that started
// the typing, is handled before the first key is read (a character `allowed` refuses is dropped).
int entry_name(char* input, int max, int fg, int bg, int first, bool (*allowed)(int ch));

// The notes of `record` from the cursor position on: three rows of `line` cells, in `fg` on
// `bg`, straight into video memory; the cursor does not move.
void display_notes(int max, int line, int fg, int bg);
